// A grid header of two rows: each column's band over its title; a column without a band has its
// title across both rows, broken onto two lines at a space when its column is narrower than the
// title ("Suspen- dat"). The model names each column's band through headerData with kBandRole.
#pragma once

#include <QHeaderView>

namespace zarnic {

// headerData(section, Qt::Horizontal, kBandRole): the band over the column, empty for none.
inline constexpr int kBandRole = Qt::UserRole + 1;

class BandedHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit BandedHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The narrowest width that shows the column's title whole: on one line under a band, on up to
    // two lines without one.
    int titleWidth(int logicalIndex) const;
    // The width the caption of the column's band needs across all of its columns; 0 without a band.
    int bandWidth(int logicalIndex) const;
    // The columns that share the band of `logicalIndex`, in their visual order; none without a band.
    QList<int> bandColumns(int logicalIndex) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override;

private:
    QString bandOf(int logicalIndex) const;
};

}  // namespace zarnic
