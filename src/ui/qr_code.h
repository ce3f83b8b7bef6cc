#pragma once

#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <QString>
#include <QVector>

/// @brief A QR code's modules: size × size, row by row, true for dark.
struct QrMatrix
{
    int size = 0;
    QVector<bool> dark;

    [[nodiscard]] bool isEmpty() const { return size == 0; }
    [[nodiscard]] bool at(int x, int y) const { return dark[y * size + x]; }
    bool operator==(const QrMatrix &) const = default;
};

/// @brief Draws the QR code of `text` black on white, as large as whole
/// modules allow and centred, so a phone camera reads it from across a room.
///
/// The item itself is the white square; the quiet zone is the frame around
/// it that the page draws, plus whatever whole modules leave over.
class QrCodeItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int modules READ modules NOTIFY textChanged)

public:
    explicit QrCodeItem(QQuickItem *parent = nullptr);

    /// The 8-bit encoding of @p text (UTF-8, error correction M); empty for
    /// an empty text or one too long for any QR version.
    [[nodiscard]] static QrMatrix encode(const QString &text);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] const QrMatrix &matrix() const { return m_matrix; }
    [[nodiscard]] int modules() const { return m_matrix.size; }

    void paint(QPainter *painter) override;

signals:
    void textChanged();

private:
    QString m_text;
    QrMatrix m_matrix;
};
