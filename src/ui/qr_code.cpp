/*
 * Turns a text into a QR module matrix with libqrencode and paints it as black squares on the
 * item's white fill. setText re-encodes only when the text really changes and then schedules a
 * repaint. paint reads only the cached matrix, so no encoding happens while painting.
 */
#include "qr_code.h"

#include <QPainter>

#include <qrencode.h>

#include <cmath>
#include <memory>

QrCodeItem::QrCodeItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // Modules must stay crisp; smoothing blurs their edges for the camera.
    setAntialiasing(false);
    setFillColor(Qt::white);
}

QrMatrix QrCodeItem::encode(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QByteArray data = text.toUtf8();
    // Version 0 lets libqrencode pick the smallest version that fits. The unique_ptr frees the
    // result on every return path, including the early one.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(data.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return {};
    QrMatrix m;
    m.size = code->width;
    m.dark.resize(m.size * m.size);
    for (int i = 0; i < m.size * m.size; ++i)
        m.dark[i] = (code->data[i] & 1) != 0; // bit 0: dark module
    return m;
}

void QrCodeItem::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    m_matrix = encode(text);
    emit textChanged();
    update();
}

void QrCodeItem::paint(QPainter *painter)
{
    if (m_matrix.isEmpty())
        return;
    const qreal side = std::min(width(), height());
    // Whole pixels per module when the item is large enough; fractional
    // modules would blur or vary in width.
    const qreal module = side >= m_matrix.size ? std::floor(side / m_matrix.size) : side / m_matrix.size;
    const qreal extent = module * m_matrix.size;
    const qreal left = std::round((width() - extent) / 2);
    const qreal top = std::round((height() - extent) / 2);

    // The item-level antialiasing setting does not reach the painter's hint, so it is switched off
    // here as well.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    for (int y = 0; y < m_matrix.size; ++y) {
        for (int x = 0; x < m_matrix.size; ++x) {
            if (m_matrix.at(x, y))
                painter->drawRect(QRectF(left + x * module, top + y * module, module, module));
        }
    }
}
