#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for the given number
# of seconds (default 60): the codec target (reads, then writes through SQL) on a corpus
# started from freshly written tables, then the journal reader target, then the update-list
# reader on a corpus started from a list as the supplier writes it, then the workbook reader
# target on a corpus started from a workbook openpyxl writes and single XML parts, then the
# template filler on the program's own templates and a hand-split one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh fuzz
command -v clang++ >/dev/null || { echo "clang++ is not installed" >&2; exit 1; }
# The libraries get the coverage instrumentation too, so that the fuzzer sees into the engine.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZARNIC_BUILD_FUZZ=ON -DZARNIC_BUILD_TESTS=OFF -DZARNIC_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build build-fuzz --target dbf_fuzz journal_fuzz update_list_fuzz workbook_fuzz rtf_template_fuzz zarnic-cli
corpus=build-fuzz/corpus
if [ ! -d "$corpus" ]; then
  mkdir -p "$corpus" build-fuzz/initial
  build-fuzz/bin/zarnic-cli init build-fuzz/initial
  build-fuzz/bin/zarnic-cli sql build-fuzz/initial "INSERT INTO Cereri (IDCERERE, NUMES, DATAC, VENITM) VALUES (1, 'Ştefan', '2015-09-01', 12.5)"
  cp build-fuzz/initial/*.dbf build-fuzz/initial/*.DBF "$corpus"/ 2>/dev/null || true
fi
build-fuzz/bin/dbf_fuzz "$corpus" -max_total_time="${1:-60}" -max_len=4096
mkdir -p build-fuzz/journal-corpus
build-fuzz/bin/journal_fuzz build-fuzz/journal-corpus -max_total_time="${1:-60}" -max_len=1024 -len_control=0
mkdir -p build-fuzz/update-list-corpus
printf '[70]\nVER=9\n[71]\nVER=1.0050\n// a change\nFILE=https://host/dl/UpZarnic\nSIZE=12\nSIG=zarnic-release-1;71;1.0050;12;0000000000000000000000000000000000000000000000000000000000000000;AAAA\nVER=1.0046\n[72]\n' \
  > build-fuzz/update-list-corpus/list.txt
build-fuzz/bin/update_list_fuzz build-fuzz/update-list-corpus -max_total_time="${1:-60}" -max_len=4096
workbook_corpus=build-fuzz/workbook-corpus
if [ ! -d "$workbook_corpus" ]; then
  mkdir -p "$workbook_corpus"
  # The first byte says what follows: 0 a whole workbook, 1 the sheet, 2 the shared texts,
  # 3 the workbook part, 4 its relationships.
  /usr/bin/python3 - "$workbook_corpus" <<'PY'
import io, os, sys, zipfile
import openpyxl
folder = sys.argv[1]
book = openpyxl.Workbook()
sheet = book.active
sheet["A1"], sheet["B2"], sheet["C2"], sheet["C3"] = "[LUNA]", "#DBF", 12.5, "=SUM(C2:C2)"
sheet.merge_cells("A3:B3")
packed = io.BytesIO()
book.save(packed)
stored = io.BytesIO()
with zipfile.ZipFile(io.BytesIO(packed.getvalue())) as source, zipfile.ZipFile(stored, "w", zipfile.ZIP_STORED) as target:
    for item in source.infolist():
        target.writestr(item.filename, source.read(item.filename))
open(os.path.join(folder, "whole"), "wb").write(b"\0" + stored.getvalue())
main = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
parts = {
    1: f'<worksheet {main}><dimension ref="A1:C3"/><sheetData><row r="1"><c r="A1" t="s"><v>1</v></c></row>'
       '<row r="2" ht="20" customHeight="1"><c r="A2" s="1" t="s"><v>0</v></c><c r="B2" t="inlineStr"><is><t>x</t></is></c>'
       '<c r="C2"><f t="shared" ref="C2:C3" si="0">B2*2</f></c></row><row r="3"><c r="C3"><f t="shared" si="0"/></c></row>'
       '</sheetData><mergeCells count="1"><mergeCell ref="A3:B3"/></mergeCells><conditionalFormatting sqref="B2">'
       '<cfRule type="expression" priority="1"><formula>B2&gt;1</formula></cfRule></conditionalFormatting></worksheet>',
    2: f'<sst {main} count="3" uniqueCount="3"><si><t>#DBF</t></si><si><r><t>[LU</t></r><r><t>NA]</t></r></si><si><t>_x000D_</t></si></sst>',
    3: f'<workbook {main} xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
       '<sheet name="Foaie1" sheetId="1" r:id="rId1"/></sheets><definedNames><definedName name="x">Foaie1!$A$1:$B$2</definedName>'
       '</definedNames><calcPr calcId="1"/></workbook>',
    4: '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" '
       'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
       '<Relationship Id="rIdStrings" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" '
       'Target="/xl/sharedStrings.xml"/></Relationships>',
}
for mode, text in parts.items():
    open(os.path.join(folder, f"part{mode}"), "wb").write(bytes([mode]) + text.encode())
PY
fi
build-fuzz/bin/workbook_fuzz "$workbook_corpus" -max_total_time="${1:-60}" -max_len=32768
rtf_corpus=build-fuzz/rtf-corpus
if [ ! -d "$rtf_corpus" ]; then
  mkdir -p "$rtf_corpus"
  cp resources/models/DispSuspend.rtf resources/models/Cerere.rtf "$rtf_corpus"/
  printf '{\\rtf1\\ansi\n\\pard [NU}{\\b MES] a\\par\n{\\pard \\tab [COPIL]\\par\n}\\pard x\\par\n}\n' > "$rtf_corpus"/split
fi
build-fuzz/bin/rtf_template_fuzz "$rtf_corpus" -max_total_time="${1:-60}" -max_len=16384
