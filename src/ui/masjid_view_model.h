/*
 * Declares MasjidViewModel, the QML element behind the mosque board, with one property group per
 * screen region, each tied to a single change signal. The private Header, PhaseTexts, Slide, Side
 * and Ticker structs hold each group's last computed values with defaulted equality, so refresh
 * can compare a rebuild with what QML already shows. QML writes app and width. Everything else is
 * read-only output, including the two step counters, the slide period and the timers.
 */
#pragma once

#include "app_state.h"
#include "masjid_board_logic.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

/// @brief Everything the mosque board shows, worked out from AppState at each
/// rebuild: the panel for the current phase, the header, the prayer table,
/// the phase panels' texts, the slide, verse, side card and announcement.
///
/// Rebuilds on every AppState notification (once a second at least), when the
/// width changes and when one of its two rotation timers fires. It owns the
/// rotation counters, which start at 0 with each new board. Each group of
/// outputs has its own change signal, emitted only when the group changed, so
/// QML redoes only the regions whose content moved.
class MasjidViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AppState *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY widthChanged)

    Q_PROPERTY(qreal scale READ scale NOTIFY layoutChanged)
    Q_PROPERTY(bool compact READ compact NOTIFY layoutChanged)
    Q_PROPERTY(QString panel READ panel NOTIFY panelChanged)

    Q_PROPERTY(QColor accent READ accent NOTIFY headerChanged)
    Q_PROPERTY(QString mosqueName READ mosqueName NOTIFY headerChanged)
    Q_PROPERTY(QString locationLine READ locationLine NOTIFY headerChanged)
    Q_PROPERTY(QString clockText READ clockText NOTIFY headerChanged)
    Q_PROPERTY(QString meridiem READ meridiem NOTIFY headerChanged)
    Q_PROPERTY(QString clockWithSuffix READ clockWithSuffix NOTIFY headerChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY headerChanged)
    Q_PROPERTY(QString hijriText READ hijriText NOTIFY headerChanged)
    Q_PROPERTY(QUrl logoSource READ logoSource NOTIFY headerChanged)

    Q_PROPERTY(QVariantList rows READ rows NOTIFY tableChanged)
    Q_PROPERTY(bool footerCountdown READ footerCountdown NOTIFY tableChanged)
    Q_PROPERTY(QString footerText READ footerText NOTIFY tableChanged)
    Q_PROPERTY(QString footerCountdownText READ footerCountdownText NOTIFY tableChanged)

    Q_PROPERTY(QString iqamahTitle READ iqamahTitle NOTIFY phaseChanged)
    Q_PROPERTY(QString iqamahJawi READ iqamahJawi NOTIFY phaseChanged)
    Q_PROPERTY(QString iqamahCountdown READ iqamahCountdown NOTIFY phaseChanged)
    Q_PROPERTY(qreal iqamahProgress READ iqamahProgress NOTIFY phaseChanged)
    Q_PROPERTY(QString solatLine READ solatLine NOTIFY phaseChanged)
    Q_PROPERTY(QVariantList dutyCards READ dutyCards NOTIFY phaseChanged)

    Q_PROPERTY(QVariantMap slide READ slide NOTIFY slideChanged)
    Q_PROPERTY(int dotCount READ dotCount NOTIFY slideChanged)
    Q_PROPERTY(int dotCurrent READ dotCurrent NOTIFY slideChanged)

    Q_PROPERTY(bool hasVerse READ hasVerse NOTIFY verseChanged)
    Q_PROPERTY(QString verseArabic READ verseArabic NOTIFY verseChanged)
    Q_PROPERTY(QString verseLine READ verseLine NOTIFY verseChanged)

    Q_PROPERTY(bool hasSideCard READ hasSideCard NOTIFY sideChanged)
    Q_PROPERTY(QUrl qrSource READ qrSource NOTIFY sideChanged)
    Q_PROPERTY(bool sideInfaq READ sideInfaq NOTIFY sideChanged)
    Q_PROPERTY(QString tabung READ tabung NOTIFY sideChanged)
    Q_PROPERTY(QString imam READ imam NOTIFY sideChanged)

    Q_PROPERTY(bool hasTicker READ hasTicker NOTIFY tickerChanged)
    Q_PROPERTY(QString tickerText READ tickerText NOTIFY tickerChanged)

    Q_PROPERTY(int slideStep READ slideStep NOTIFY countersChanged)
    Q_PROPERTY(int tickerStep READ tickerStep NOTIFY countersChanged)
    Q_PROPERTY(int slideTimerSeconds READ slideTimerSeconds NOTIFY countersChanged)

    Q_PROPERTY(QString jumaatArabic READ jumaatArabic CONSTANT)
    Q_PROPERTY(QString jumaatLine READ jumaatLine CONSTANT)
    Q_PROPERTY(QString innaLillah READ innaLillah CONSTANT)

public:
    // Period of the announcement timer in milliseconds: every 7 seconds the ticker step advances
    // and the board rebuilds.
    static constexpr int kTickerMs = 7000;

    explicit MasjidViewModel(QObject *parent = nullptr);
    ~MasjidViewModel() override;

    // Returns null once the set AppState is destroyed, since it is held in a QPointer.
    [[nodiscard]] AppState *app() const { return m_app; }
    void setApp(AppState *app);
    [[nodiscard]] qreal width() const { return m_width; }
    void setWidth(qreal width);

    // Computed from the stored width on each read rather than stored. A width of 0 gives scale
    // 0.45 and compact true.
    [[nodiscard]] qreal scale() const { return MasjidBoard::scaleFor(m_width); }
    [[nodiscard]] bool compact() const { return MasjidBoard::isCompact(m_width); }
    // "normal" until the first rebuild with an AppState.
    [[nodiscard]] QString panel() const { return m_panel; }

    [[nodiscard]] QColor accent() const { return m_header.accent; }
    [[nodiscard]] QString mosqueName() const { return m_header.name; }
    [[nodiscard]] QString locationLine() const { return m_header.location; }
    [[nodiscard]] QString clockText() const { return m_header.clock; }
    [[nodiscard]] QString meridiem() const { return m_header.meridiem; }
    [[nodiscard]] QString clockWithSuffix() const { return m_header.clockWithSuffix; }
    [[nodiscard]] QString dateText() const { return m_header.date; }
    [[nodiscard]] QString hijriText() const { return m_header.hijri; }
    // Keeps its last value while a panel covers the board, since media are resolved only in the
    // normal phase.
    [[nodiscard]] QUrl logoSource() const { return m_header.logo; }

    // Returns the list cached in refresh, so QML reads do not rebuild the maps.
    [[nodiscard]] QVariantList rows() const { return m_rowsVariant; }
    // Typed rows for C++ callers, with the same content as rows().
    [[nodiscard]] const QList<MasjidBoard::PrayerRow> &prayerRows() const { return m_rows; }
    [[nodiscard]] bool footerCountdown() const { return m_footer.countdown; }
    [[nodiscard]] QString footerText() const { return m_footer.text; }
    [[nodiscard]] QString footerCountdownText() const { return m_footer.countdownText; }

    [[nodiscard]] QString iqamahTitle() const { return m_phase.iqamahTitle; }
    [[nodiscard]] QString iqamahJawi() const { return m_phase.iqamahJawi; }
    // Reads "00:00" with progress 0 until the first iqamah phase, from the PhaseTexts defaults.
    [[nodiscard]] QString iqamahCountdown() const { return m_phase.countdown.text; }
    [[nodiscard]] qreal iqamahProgress() const { return m_phase.countdown.progress; }
    [[nodiscard]] QString solatLine() const { return m_phase.solat; }
    // Builds a fresh list of label, value and highlighted maps from the stored cards on each read.
    [[nodiscard]] QVariantList dutyCards() const;

    // Merges the slide view with the resolved image URL.
    [[nodiscard]] QVariantMap slide() const;
    [[nodiscard]] const MasjidBoard::SlideView &slideView() const { return m_slide.view; }
    // Both come from the slide view: 0 and −1 with fewer than two slides.
    [[nodiscard]] int dotCount() const { return m_slide.view.dotCount; }
    [[nodiscard]] int dotCurrent() const { return m_slide.view.dotCurrent; }

    [[nodiscard]] bool hasVerse() const { return m_verse.present; }
    [[nodiscard]] QString verseArabic() const { return m_verse.arabic; }
    [[nodiscard]] QString verseLine() const { return m_verse.line; }

    [[nodiscard]] bool hasSideCard() const { return m_side.card.present; }
    // Empty when no QR is configured or its file is not found.
    [[nodiscard]] QUrl qrSource() const { return m_side.qr; }
    [[nodiscard]] bool sideInfaq() const { return m_side.card.infaq; }
    [[nodiscard]] QString tabung() const { return m_side.card.tabung; }
    [[nodiscard]] QString imam() const { return m_side.card.imam; }

    [[nodiscard]] bool hasTicker() const { return m_ticker.present; }
    [[nodiscard]] QString tickerText() const { return m_ticker.text; }

    // Returned as counted, not reduced modulo any list size.
    [[nodiscard]] int slideStep() const { return m_slideStep; }
    [[nodiscard]] int tickerStep() const { return m_tickerStep; }
    // −1 until the first rebuild reads the configured period.
    [[nodiscard]] int slideTimerSeconds() const { return m_slideTimerSeconds; }
    /// The running slide timer, or null before the first rebuild.
    [[nodiscard]] const QTimer *slideTimer() const { return m_slideTimer; }
    // Runs from construction, independent of AppState.
    [[nodiscard]] const QTimer &tickerTimer() const { return m_tickerTimer; }

    // Built on each call from the fixed Friday verse and death-notice constants, so the properties
    // are CONSTANT.
    [[nodiscard]] static QString jumaatArabic();
    [[nodiscard]] static QString jumaatLine();
    [[nodiscard]] static QString innaLillah();

    /// A masjid icon ("mosque", "phone-off", "lines", "image") drawn in
    /// @p color instead of its off-white, as an SVG data URL for an Image.
    [[nodiscard]] static QUrl iconIn(const QString &name, const QColor &color);
    // QML entry point to the static iconIn, sharing its cache.
    Q_INVOKABLE QUrl tintedIcon(const QString &name, const QColor &color) const { return iconIn(name, color); }

public slots:
    /// Recomputes every region from AppState.
    void refresh();
    /// One firing of the slide timer / the announcement timer.
    void advanceSlide();
    void advanceTicker();

signals:
    void appChanged();
    void widthChanged();
    void layoutChanged();
    void panelChanged();
    void headerChanged();
    void tableChanged();
    void phaseChanged();
    void slideChanged();
    void verseChanged();
    void sideChanged();
    void tickerChanged();
    void countersChanged();

private:
    // Compared as a whole, so a changed clock text re-emits headerChanged for every header
    // property.
    struct Header
    {
        QColor accent;
        QString name, location, clock, meridiem, clockWithSuffix, date, hijri;
        QUrl logo;
        bool operator==(const Header &) const = default;
    };
    // The countdown default gives QML a value before any iqamah phase.
    struct PhaseTexts
    {
        QString iqamahTitle, iqamahJawi;
        MasjidBoard::IqamahCountdown countdown{QStringLiteral("00:00"), 0.0};
        QString solat;
        QList<MasjidBoard::DutyCard> cards;
        bool operator==(const PhaseTexts &) const = default;
    };
    // The image URL stays empty for text and death-notice slides.
    struct Slide
    {
        MasjidBoard::SlideView view;
        QUrl image;
        bool operator==(const Slide &) const = default;
    };
    struct Side
    {
        MasjidBoard::SideCard card;
        QUrl qr;
        bool operator==(const Side &) const = default;
    };
    // present is false when there are neither announcements nor reminders.
    struct Ticker
    {
        bool present = false;
        QString text;
        bool operator==(const Ticker &) const = default;
    };

    // Rebuilds the slide timer only when the configured period differs from m_slideTimerSeconds.
    void ensureSlideTimer();
    // Empty name or unknown file gives an empty URL.
    [[nodiscard]] QUrl mediaUrl(const std::optional<QString> &name) const;

    // Guarded pointer, so refresh returns early once the AppState is gone.
    QPointer<AppState> m_app;
    // Kept so setApp can drop exactly this connection when the AppState is switched.
    QMetaObject::Connection m_appConnection;
    qreal m_width = 0;

    QString m_panel = QStringLiteral("normal");
    Header m_header;
    QList<MasjidBoard::PrayerRow> m_rows;
    // Mirror of m_rows in the form QML reads, rebuilt only together with m_rows.
    QVariantList m_rowsVariant;
    MasjidBoard::FooterLine m_footer;
    PhaseTexts m_phase;
    Slide m_slide;
    MasjidBoard::VerseView m_verse;
    Side m_side;
    Ticker m_ticker;

    // Starts at 0 with each new view model, so a new board opens on the first slide and
    // announcement.
    int m_slideStep = 0;
    int m_tickerStep = 0;
    // −1 matches no configured period, forcing the first ensureSlideTimer call to create the
    // timer.
    int m_slideTimerSeconds = -1;
    // Owned as a child; a replaced timer is released with deleteLater.
    QTimer *m_slideTimer = nullptr;
    QTimer m_tickerTimer;
};
