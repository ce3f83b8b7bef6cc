#pragma once

#include "app_state.h"
#include "prayer_card_model.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QTimer>

#include <optional>

/// @brief What the home screen shows, worked out from the AppState: layout
/// values for the width, the top bar and bottom panel texts, the prayer
/// cards and the slideshow.
///
/// QML only lays out and animates. Every rule is a static function of plain
/// inputs so it can be tested without pixels or a running AppState. Each
/// property has its own change signal and is only signalled when its value
/// really changes, so the once-a-second refresh touches just the clock and
/// the countdown.
class HomeViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AppState *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(qreal height READ height WRITE setHeight NOTIFY heightChanged)

    // Layout, from the width
    Q_PROPERTY(bool compact READ compact NOTIFY layoutChanged)
    Q_PROPERTY(qreal scale READ scale NOTIFY layoutChanged)
    Q_PROPERTY(qreal margin READ margin NOTIFY layoutChanged)
    Q_PROPERTY(qreal topInset READ topInset NOTIFY layoutChanged)
    Q_PROPERTY(qreal bottomInset READ bottomInset NOTIFY layoutChanged)
    Q_PROPERTY(int cardsPerRow READ cardsPerRow NOTIFY layoutChanged)
    Q_PROPERTY(qreal cardGap READ cardGap NOTIFY layoutChanged)
    Q_PROPERTY(qreal sourceScale READ sourceScale NOTIFY layoutChanged)

    // Top bar
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockTextChanged)
    Q_PROPERTY(QString secondsText READ secondsText NOTIFY secondsTextChanged)
    Q_PROPERTY(QString ampmText READ ampmText NOTIFY ampmTextChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY dateTextChanged)
    Q_PROPERTY(QString hijriText READ hijriText NOTIFY hijriTextChanged)
    Q_PROPERTY(QString zoneText READ zoneText NOTIFY zoneTextChanged)
    Q_PROPERTY(bool zoneKnown READ zoneKnown NOTIFY zoneKnownChanged)
    Q_PROPERTY(QString connectionText READ connectionText NOTIFY connectionTextChanged)
    Q_PROPERTY(bool online READ online NOTIFY onlineChanged)

    // Bottom panel
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY hasNextChanged)
    Q_PROPERTY(QString nextName READ nextName NOTIFY nextNameChanged)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY countdownTextChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(PrayerCardModel *cards READ cards CONSTANT)
    Q_PROPERTY(QString sourceLine READ sourceLine NOTIFY sourceLineChanged)
    Q_PROPERTY(bool masjidActive READ masjidActive NOTIFY masjidActiveChanged)

    // Slideshow
    Q_PROPERTY(QStringList images READ images NOTIFY imagesChanged)
    Q_PROPERTY(bool hasImages READ hasImages NOTIFY imagesChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(int count READ count NOTIFY imagesChanged)
    Q_PROPERTY(bool indicatorVisible READ indicatorVisible NOTIFY imagesChanged)
    Q_PROPERTY(QString currentSource READ currentSource NOTIFY indexChanged)
    Q_PROPERTY(QString nextSource READ nextSource NOTIFY indexChanged)
    Q_PROPERTY(QColor placeholderColor READ placeholderColor NOTIFY indexChanged)
    Q_PROPERTY(int slideIntervalMs READ slideIntervalMs NOTIFY imagesChanged)

public:
    explicit HomeViewModel(QObject *parent = nullptr);

    // ---- Rules, as pure functions ----

    struct Layout
    {
        bool compact = false;
        qreal scale = 1;
        qreal margin = 0;      ///< left and right, for both bars
        qreal topInset = 0;    ///< top bar from the top edge
        qreal bottomInset = 0; ///< bottom panel from the bottom edge
        int cardsPerRow = 7;
        qreal cardGap = 12;
        qreal sourceScale = 1; ///< the source line's scale, never below 1
    };
    /// Compact below 900 wide. A compact screen lower than its design height
    /// (540 at scale 1, a landscape window rather than a phone) scales down so
    /// the stacked top bar and the two rows of cards still fit; a @p height of
    /// 0 leaves the height out.
    [[nodiscard]] static Layout layoutFor(qreal width, qreal height = 0);

    struct ClockParts
    {
        QString clock;   ///< hours and minutes
        QString seconds; ///< two digits
        QString ampm;    ///< "PG", "PTG", or empty on the 24-hour clock
    };
    [[nodiscard]] static ClockParts clockParts(const QDateTime &now, bool use12h);

    /// "1 jam 5 min 03 s", "12 min 07 s", "0 min 09 s".
    [[nodiscard]] static QString countdown(qint64 ms);

    struct NextLine
    {
        bool hasNext = false;
        QString name;      ///< the next prayer's display name
        QString countdown; ///< time left, as countdown()
        QString status;    ///< shown instead when there is no next prayer
    };
    [[nodiscard]] static NextLine nextLine(const std::optional<AppState::Next> &next,
                                           const std::optional<QString> &message);

    /// The card to highlight, or -1: only today's next prayer, never
    /// tomorrow's Imsak after Isyak has passed.
    [[nodiscard]] static int highlightedCard(const std::optional<AppState::Next> &next,
                                             const std::optional<DayTimes> &today, const QDateTime &now);
    /// Seven card times, "--:--" while the day's times are unknown.
    [[nodiscard]] static QStringList cardTimes(const std::optional<DayTimes> &today, bool use12h);

    [[nodiscard]] static QString zoneText(const std::optional<ZoneInfo> &zone);
    [[nodiscard]] static QString connectionText(bool autoLocation, bool online, const QDateTime &locatedAt,
                                                bool use12h);
    [[nodiscard]] static QString sourceLine(const QDateTime &now);

    /// The slideshow list: the chosen files that still exist, in their order,
    /// then the folder's own picture files sorted by code point of the path.
    [[nodiscard]] static QStringList imageList(const QStringList &images, const std::optional<QString> &folder);
    /// Slideshow positions: the images, or the four placeholders.
    [[nodiscard]] static int slideCount(int imageCount) { return imageCount > 0 ? imageCount : 4; }
    [[nodiscard]] static bool indicatorShown(int count) { return count <= 12; }
    [[nodiscard]] static QColor placeholderColorAt(int index);
    /// Seconds below 1 count as 1.
    [[nodiscard]] static int intervalMs(int intervalSeconds);

    // ---- Properties ----

    [[nodiscard]] AppState *app() const { return m_app; }
    void setApp(AppState *app);
    [[nodiscard]] qreal width() const { return m_width; }
    void setWidth(qreal width);
    [[nodiscard]] qreal height() const { return m_height; }
    void setHeight(qreal height);

    [[nodiscard]] bool compact() const { return m_layout.compact; }
    [[nodiscard]] qreal scale() const { return m_layout.scale; }
    [[nodiscard]] qreal margin() const { return m_layout.margin; }
    [[nodiscard]] qreal topInset() const { return m_layout.topInset; }
    [[nodiscard]] qreal bottomInset() const { return m_layout.bottomInset; }
    [[nodiscard]] int cardsPerRow() const { return m_layout.cardsPerRow; }
    [[nodiscard]] qreal cardGap() const { return m_layout.cardGap; }
    [[nodiscard]] qreal sourceScale() const { return m_layout.sourceScale; }

    [[nodiscard]] QString clockText() const { return m_clockText; }
    [[nodiscard]] QString secondsText() const { return m_secondsText; }
    [[nodiscard]] QString ampmText() const { return m_ampmText; }
    [[nodiscard]] QString dateText() const { return m_dateText; }
    [[nodiscard]] QString hijriText() const { return m_hijriText; }
    [[nodiscard]] QString zoneText() const { return m_zoneText; }
    [[nodiscard]] bool zoneKnown() const { return m_zoneKnown; }
    [[nodiscard]] QString connectionText() const { return m_connectionText; }
    [[nodiscard]] bool online() const { return m_online; }

    [[nodiscard]] bool hasNext() const { return m_hasNext; }
    [[nodiscard]] QString nextName() const { return m_nextName; }
    [[nodiscard]] QString countdownText() const { return m_countdownText; }
    [[nodiscard]] QString statusText() const { return m_statusText; }
    [[nodiscard]] PrayerCardModel *cards() const { return m_cards; }
    [[nodiscard]] QString sourceLine() const { return m_sourceLine; }
    [[nodiscard]] bool masjidActive() const { return m_masjidActive; }

    [[nodiscard]] QStringList images() const { return m_images; }
    [[nodiscard]] bool hasImages() const { return !m_images.isEmpty(); }
    [[nodiscard]] int index() const { return m_index; }
    [[nodiscard]] int count() const { return slideCount(int(m_images.size())); }
    [[nodiscard]] bool indicatorVisible() const { return indicatorShown(count()); }
    [[nodiscard]] QString currentSource() const;
    [[nodiscard]] QString nextSource() const;
    [[nodiscard]] QColor placeholderColor() const { return placeholderColorAt(m_index); }
    [[nodiscard]] int slideIntervalMs() const { return m_slideTimer.interval(); }
    [[nodiscard]] bool slideshowRunning() const { return m_slideTimer.isActive(); }

    /// Rebuilds the image list from the settings, goes back to the first
    /// picture and restarts the slideshow timer with the current interval.
    Q_INVOKABLE void loadImages();
    /// Moves to the next picture (or placeholder colour); a single picture stays.
    Q_INVOKABLE void advance();
    /// Starts the slideshow over @p images; loadImages() with the list already built.
    void restartSlideshow(const QStringList &images, int intervalSeconds);

signals:
    void appChanged();
    void widthChanged();
    void heightChanged();
    void layoutChanged();
    void clockTextChanged();
    void secondsTextChanged();
    void ampmTextChanged();
    void dateTextChanged();
    void hijriTextChanged();
    void zoneTextChanged();
    void zoneKnownChanged();
    void connectionTextChanged();
    void onlineChanged();
    void hasNextChanged();
    void nextNameChanged();
    void countdownTextChanged();
    void statusTextChanged();
    void sourceLineChanged();
    void masjidActiveChanged();
    /// The picture list or the interval changed (after loadImages()).
    void imagesChanged();
    /// The slideshow moved: another picture or placeholder colour is due.
    void indexChanged();

private:
    void refresh();
    void updateLayout();
    template<typename T>
    void assign(T &field, const T &value, void (HomeViewModel::*signal)());

    QPointer<AppState> m_app;
    QMetaObject::Connection m_appConnection;
    qreal m_width = 0;
    qreal m_height = 0;
    Layout m_layout;

    QString m_clockText;
    QString m_secondsText;
    QString m_ampmText;
    QString m_dateText;
    QString m_hijriText;
    QString m_zoneText;
    bool m_zoneKnown = false;
    QString m_connectionText;
    bool m_online = false;
    bool m_hasNext = false;
    QString m_nextName;
    QString m_countdownText;
    QString m_statusText;
    PrayerCardModel *m_cards;
    QString m_sourceLine;
    bool m_masjidActive = false;

    QStringList m_images;
    int m_index = 0;
    QTimer m_slideTimer;
};
