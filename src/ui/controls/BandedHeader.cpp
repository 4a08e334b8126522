#include "BandedHeader.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace zarnic {

BandedHeader::BandedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

QString BandedHeader::bandOf(int logicalIndex) const {
    if (!model() || logicalIndex < 0 || logicalIndex >= count()) return {};
    return model()->headerData(logicalIndex, Qt::Horizontal, kBandRole).toString();
}

QSize BandedHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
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
    titleRect.setTop(rect.top() + bandHeight);
    painter->save();
    QHeaderView::paintSection(painter, titleRect, section);
    painter->restore();

    // The band is painted across every column that shares it and clipped to this column, so
    // the neighbours together show one caption.
    int first = visualIndex(section);
    int last = first;
    while (first > 0 && bandOf(logicalIndex(first - 1)) == band) --first;
    while (last + 1 < count() && bandOf(logicalIndex(last + 1)) == band) ++last;
    const int left = sectionViewportPosition(logicalIndex(first));
    const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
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
