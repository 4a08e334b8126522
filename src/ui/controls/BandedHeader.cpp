#include "BandedHeader.h"

#include <algorithm>

#include <QPainter>
#include <QStyleOptionHeader>

namespace zarnic {

namespace {

// The narrowest width `text` takes on at most two lines broken at a space.
int twoLineWidth(const QFontMetrics& metrics, const QString& text) {
    const QStringList words = text.split(' ', Qt::SkipEmptyParts);
    // Starts from the whole title on one line, which stays the answer for a single word. With
    // words 20, 30 and 10 wide and spaces of 5, one line takes 70, a break after the first word
    // max(20, 45) = 45 and after the second max(55, 10) = 55, so the result is 45.
    int narrowest = metrics.horizontalAdvance(text);
    for (int lineBreak = 1; lineBreak < words.size(); ++lineBreak)
        narrowest = std::min(narrowest, std::max(metrics.horizontalAdvance(words.mid(0, lineBreak).join(' ')),
                                                 metrics.horizontalAdvance(words.mid(lineBreak).join(' '))));
    return narrowest;
}

}  // namespace

BandedHeader::BandedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    // Titles are given room to show whole (titleWidth): they wrap rather than lose letters.
    setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    setTextElideMode(Qt::ElideNone);
    // Qt's least column width is the font's widest glyph plus the margins. Some faces carry a
    // glyph several letters wide (with the Windows style, the DejaVu math face Wine shows for
    // the dialog font makes it 58 pixels), and it would widen every narrow column until the key
    // columns no longer show on a 1024-pixel screen. Two digits are room enough to find a
    // column again; the columns themselves are sized to their titles and values.
    setMinimumSectionSize(2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 2 +
                          fontMetrics().horizontalAdvance(QStringLiteral("00")));
}

int BandedHeader::titleWidth(int logicalIndex) const {
    const QString title = model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
    const int margins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 2;
    // Under a band there is one row left for the title, so it counts at its full length; without a
    // band it may wrap.
    return margins + (bandOf(logicalIndex).isEmpty() ? twoLineWidth(fontMetrics(), title)
                                                     : fontMetrics().horizontalAdvance(title));
}

int BandedHeader::bandWidth(int logicalIndex) const {
    const QString band = bandOf(logicalIndex);
    if (band.isEmpty()) return 0;
    return 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 2 + fontMetrics().horizontalAdvance(band);
}

// Walks outwards from the column in both directions while the band text stays the same. The same
// text further along, past a different band, is a run of its own.
QList<int> BandedHeader::bandColumns(int logicalIndex) const {
    const QString band = bandOf(logicalIndex);
    if (band.isEmpty()) return {};
    int first = visualIndex(logicalIndex);
    int last = first;
    while (first > 0 && bandOf(this->logicalIndex(first - 1)) == band) --first;
    while (last + 1 < count() && bandOf(this->logicalIndex(last + 1)) == band) ++last;
    QList<int> columns;
    for (int visual = first; visual <= last; ++visual) columns << this->logicalIndex(visual);
    return columns;
}

QString BandedHeader::bandOf(int logicalIndex) const {
    if (!model() || logicalIndex < 0 || logicalIndex >= count()) return {};
    return model()->headerData(logicalIndex, Qt::Horizontal, kBandRole).toString();
}

QSize BandedHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    // Room for two lines of text: a font height of 16 gives 44, which paintSection splits into 22
    // for each row.
    size.setHeight(2 * fontMetrics().height() + 12);
    return size;
}

void BandedHeader::paintSection(QPainter* painter, const QRect& rect, int section) const {
    const QString band = bandOf(section);
    if (band.isEmpty()) {
        QHeaderView::paintSection(painter, rect, section);
        return;
    }
    const int bandHeight = rect.height() / 2;
    QRect titleRect = rect;
    // The title takes the spare pixel of an odd height: 45 splits into 22 for the band and 23 for
    // the title.
    titleRect.setTop(rect.top() + bandHeight);
    painter->save();
    QHeaderView::paintSection(painter, titleRect, section);
    painter->restore();

    // The band is painted across every column that shares it and clipped to this column, so
    // the neighbours together show one caption.
    const QList<int> columns = bandColumns(section);
    const int left = sectionViewportPosition(columns.first());
    const int right = sectionViewportPosition(columns.last()) + sectionSize(columns.last());
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = QRect(left, rect.top(), right - left, bandHeight);
    option.section = section;
    option.text = band;
    option.textAlignment = Qt::AlignCenter;
    option.position = QStyleOptionHeader::Middle;
    painter->save();
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), bandHeight));
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
}

}  // namespace zarnic
