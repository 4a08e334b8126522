// A grid header of two rows: each column's band over its title; a column without a band has its
// title across both rows. The model names each column's band through headerData with kBandRole.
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

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override;

private:
    QString bandOf(int logicalIndex) const;
};

}  // namespace zarnic
