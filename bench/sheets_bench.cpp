// zarnic-bench-sheets (Google Benchmark): a report's fill from the click to the saved file —
// open the list model, replace its tags, fill 8,000 records of 14 fields into its model row,
// save — against python3-openpyxl doing the same fill of the same model with the same rows in
// the same run (bench/openpyxl_fill.py, which times itself from opening the model to the saved
// file, so its interpreter's start is not counted). Both sides are timed by wall clock.
//
// BM_FillMemory is not a timing: `peak_growth_mib` is how much the process's peak resident
// memory grows during one fill, `unzipped_mib` the size of the filled workbook's parts
// inflated, `growth_over_unzipped` their ratio.
//
//   zarnic-bench-sheets [--benchmark_filter=...]    (ZARNIC_BENCH_ROWS: default 8000)
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <malloc.h>
#include <fstream>
#include <stdexcept>
#include <string>

#include <zip.h>

#include "ProcessMemory.h"
#include "core/sheets/TExpXLSOLE.h"

namespace {

using zarnic::sheets::SheetQuery;
using zarnic::sheets::TExpXLSOLE;
using zarnic::storage::Value;

const char* kFields[] = {"NUMES", "PRENUMES", "CNPS", "NUMEB", "PRENUMEB", "CNPB", "GRADINITA",
                         "NRC", "DATAC", "NRTIC", "VALTIC", "VALOARE", "STRADAS", "LOCS"};

std::string quoted(const std::string& text) { return "'" + text + "'"; }

std::string run(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    if (pclose(pipe) != 0) throw std::runtime_error("failed: " + command);
    return out;
}

// The rows, the same for both sides: texts, numbers and dates (as ISO text for the engine, as
// the day numbers it writes for openpyxl).
struct Workload {
    QTemporaryDir folder;
    QString model;
    QString rowsJson;
    SheetQuery query;

    explicit Workload(int rows) {
        model = folder.filePath("Lista.xlsx");
        rowsJson = folder.filePath("rows.json");
        run("/usr/bin/python3 " + quoted(ZARNIC_OPENPYXL_FILL) + " model " + quoted(model.toStdString()));
        for (const char* name : kFields) {
            const std::string field(name);
            const auto type = field == "DATAC" ? SheetQuery::FieldType::Date
                              : (field == "NRC" || field == "NRTIC" || field == "VALTIC" || field == "VALOARE")
                                  ? SheetQuery::FieldType::Number
                                  : SheetQuery::FieldType::Character;
            query.fields.push_back({field, type});
        }
        std::ofstream json(rowsJson.toStdString());
        json << "[";
        const QDate first(2024, 9, 2);
        for (int i = 0; i < rows; ++i) {
            const QDate date = first.addDays(i % 300);
            const std::string n = std::to_string(i);
            const std::string cnp = std::to_string(5150101000000LL + i * 7LL);
            std::vector<Value> record = {Value::of("POPESCU" + n), Value::of("ION"), Value::of(cnp),
                                         Value::of("POPESCU" + n), Value::of("ANA MARIA"), Value::of("6" + cnp.substr(1)),
                                         Value::of("GRADINITA NR." + std::to_string(i % 12)), Value::of(1000 + i),
                                         Value::of(date.toString(Qt::ISODate).toStdString()), Value::of(i % 5),
                                         Value::of(50.0), Value::of(50.0 * (i % 5)), Value::of("STR. LUNGA " + n),
                                         Value::of("ZARNIC")};
            json << (i ? ",[" : "[");
            for (std::size_t f = 0; f < record.size(); ++f) {
                if (f) json << ",";
                if (query.fields[f].type == SheetQuery::FieldType::Date)
                    json << QDate(1899, 12, 30).daysTo(date);
                else if (record[f].kind == Value::Kind::Text)
                    json << "\"" << record[f].text << "\"";
                else
                    json << record[f].toText();
            }
            json << "]";
            query.rows.push_back(std::move(record));
        }
        json << "]";
    }
};

int rowCount() {
    const char* rows = std::getenv("ZARNIC_BENCH_ROWS");
    return rows ? std::atoi(rows) : 8000;
}

Workload& workload() {
    static Workload shared(rowCount());
    return shared;
}

QString fillWithEngine(const Workload& work) {
    TExpXLSOLE filler(work.folder.path());
    filler.OpenModel(work.model, true);
    filler.ReplaceTag("[LUNA]", QString("03"));
    filler.ReplaceTag("[ANUL]", qint64(2025));
    filler.ReplaceTag("[UAT]", QString("Comuna Zarnic"));
    filler.FillFromQuery(work.query);
    return filler.SaveAndShow(false);
}

void BM_FillFromQuery_engine(benchmark::State& state) {
    Workload& work = workload();
    for (auto _ : state) benchmark::DoNotOptimize(fillWithEngine(work));
    state.counters["rows"] = static_cast<double>(work.query.rows.size());
}

void BM_FillFromQuery_openpyxl(benchmark::State& state) {
    Workload& work = workload();
    const std::string command = "/usr/bin/python3 " + quoted(ZARNIC_OPENPYXL_FILL) + " fill " + quoted(work.model.toStdString()) +
                                " " + quoted(work.rowsJson.toStdString()) + " " +
                                quoted(work.folder.filePath("openpyxl.xlsx").toStdString());
    for (auto _ : state) state.SetIterationTime(std::stod(run(command)));
    state.counters["rows"] = static_cast<double>(work.query.rows.size());
}

double unzippedMiB(const QString& path) {
    int error = 0;
    zip_t* archive = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!archive) return 0;
    double bytes = 0;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, i, 0, &stat) == 0) bytes += static_cast<double>(stat.size);
    }
    zip_discard(archive);
    return bytes / (1 << 20);
}

void BM_FillMemory(benchmark::State& state) {
    Workload& work = workload();
    double growth = 0;
    QString output;
    for (auto _ : state) {
        // Memory earlier fills freed goes back to the system first, or this fill would reuse it
        // unseen.
        malloc_trim(0);
        zarnic::bench::resetPeak();
        const long before = zarnic::bench::residentKiB();
        output = fillWithEngine(work);
        growth = (zarnic::bench::peakKiB() - before) / 1024.0;
    }
    const double unzipped = unzippedMiB(output);
    state.counters["peak_growth_mib"] = growth;
    state.counters["unzipped_mib"] = unzipped;
    state.counters["growth_over_unzipped"] = unzipped > 0 ? growth / unzipped : 0;
}

BENCHMARK(BM_FillMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FillFromQuery_engine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FillFromQuery_openpyxl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
