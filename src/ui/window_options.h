#pragma once

#include <QObject>
#include <QQmlEngine>

/// @brief How the root window shows itself, from the command line
/// (--windowed, --size WxH). Set by main before the QML engine loads.
///
/// A window with a given size, or a windowed one, is not made full screen at
/// start, so screenshots and development runs get exactly the asked size.
class WindowOptions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool windowed READ windowed CONSTANT)
    Q_PROPERTY(bool sizeGiven READ sizeGiven CONSTANT)
    Q_PROPERTY(bool fullScreen READ fullScreen CONSTANT)
    Q_PROPERTY(int width READ width CONSTANT)
    Q_PROPERTY(int height READ height CONSTANT)
public:
    static void setWindowed(bool windowed) { s_windowed = windowed; }
    /// Sizes of 0 or less keep the default window size.
    static void setSize(int width, int height);

    [[nodiscard]] bool windowed() const { return s_windowed; }
    [[nodiscard]] bool sizeGiven() const { return s_sizeGiven; }
    [[nodiscard]] bool fullScreen() const { return !s_windowed && !s_sizeGiven; }
    [[nodiscard]] int width() const { return s_width; }
    [[nodiscard]] int height() const { return s_height; }

private:
    static inline bool s_windowed = false;
    static inline bool s_sizeGiven = false;
    static inline int s_width = 1280;
    static inline int s_height = 720;
};
