/*
 * Implements MasjidViewModel. Each refresh reads the configuration, clock, today's times and next
 * prayer from AppState, passes them to the MasjidBoard functions, and stores each region's result
 * through assign, which emits that region's signal only on a real change. Refreshes come from
 * AppState's changed signal, width changes and the two rotation timers. The slide timer is rebuilt
 * whenever the configured period changes, while the step counters keep counting. Media names
 * become local file URLs through AppState, and icons become tinted SVG data URLs cached per name
 * and colour.
 */
#include "masjid_view_model.h"

#include "ui_common.h"

#include <QFile>
#include <QHash>

using namespace MasjidBoard;

namespace {

/// Emits @p signal when @p value differs from what @p field holds.
template<typename T, typename Signal>
void assign(MasjidViewModel *self, T &field, T value, Signal signal)
{
    // Relies on each struct's defaulted operator==, so a rebuild that reproduces the same values
    // emits nothing and QML redraws nothing.
    if (field == value)
        return;
    field = std::move(value);
    emit(self->*signal)();
}

QVariantMap rowMap(const PrayerRow &row)
{
    return {
        {QStringLiteral("name"), row.name},
        {QStringLiteral("jawi"), row.jawi},
        {QStringLiteral("azan"), row.azan},
        {QStringLiteral("iqamah"), row.iqamah},
        {QStringLiteral("highlighted"), row.highlighted},
    };
}

} // namespace

MasjidViewModel::MasjidViewModel(QObject *parent)
    : QObject(parent)
{
    // The announcement rotation runs from the board's creation, in every phase.
    m_tickerTimer.setInterval(kTickerMs);
    connect(&m_tickerTimer, &QTimer::timeout, this, &MasjidViewModel::advanceTicker);
    m_tickerTimer.start();
}

MasjidViewModel::~MasjidViewModel() = default;

void MasjidViewModel::setApp(AppState *app)
{
    if (m_app == app)
        return;
    // Dropping the old connection first means a replaced AppState no longer triggers rebuilds of
    // this board.
    disconnect(m_appConnection);
    m_app = app;
    if (app)
        m_appConnection = connect(app, &AppState::changed, this, &MasjidViewModel::refresh);
    emit appChanged();
    // Compute at once: while QML is still creating the board this lands before
    // any fade is armed, so the first panel appears without a cross-fade.
    refresh();
}

void MasjidViewModel::setWidth(qreal width)
{
    // Adding 1 to both sides keeps qFuzzyCompare usable when one value is zero, such as the
    // initial width of 0.
    if (qFuzzyCompare(m_width + 1.0, width + 1.0))
        return;
    const qreal oldScale = scale();
    const bool oldCompact = compact();
    m_width = width;
    emit widthChanged();
    // Layout is signalled only when scale or compactness moves. Widths 2600 and 2700 both clamp to
    // scale 1.6 and neither is compact, so no layoutChanged is emitted.
    if (!qFuzzyCompare(oldScale, scale()) || oldCompact != compact())
        emit layoutChanged();
    refresh();
}

void MasjidViewModel::ensureSlideTimer()
{
    // Called only from refresh, after m_app has been checked. m_slideTimerSeconds starts at −1, so
    // the first call always builds a timer.
    const int secs = m_app->config().slideSeconds();
    if (secs == m_slideTimerSeconds)
        return;
    m_slideTimerSeconds = secs;
    // A fresh timer, so the first change after a new period comes a full
    // period later; the counter itself carries on. The old one may be the
    // very timer whose firing led here, so it goes once its signal is done.
    if (m_slideTimer) {
        m_slideTimer->stop();
        m_slideTimer->deleteLater();
    }
    m_slideTimer = new QTimer(this);
    // The configured seconds become milliseconds. The timer is a child of this object and is
    // destroyed with it.
    m_slideTimer->setInterval(secs * 1000);
    connect(m_slideTimer, &QTimer::timeout, this, &MasjidViewModel::advanceSlide);
    m_slideTimer->start();
    emit countersChanged();
}

void MasjidViewModel::advanceSlide()
{
    // The counters only grow. rotationIndex reduces them modulo the current list size, so a
    // shrinking list never indexes out of range.
    ++m_slideStep;
    emit countersChanged();
    refresh();
}

void MasjidViewModel::advanceTicker()
{
    ++m_tickerStep;
    emit countersChanged();
    refresh();
}

QUrl MasjidViewModel::mediaUrl(const std::optional<QString> &name) const
{
    if (!name || name->isEmpty())
        return {};
    // An unresolved name gives an empty URL, which the side card treats as having no QR.
    const std::optional<QString> path = m_app->media(*name);
    return path ? QUrl::fromLocalFile(*path) : QUrl();
}

void MasjidViewModel::refresh()
{
    // Without an AppState nothing is computed, and every region keeps its last values.
    if (!m_app)
        return;
    ensureSlideTimer();

    const MasjidConfig &m = m_app->config();
    const QDateTime now = m_app->now();
    const std::optional<DayTimes> &today = m_app->today();
    const bool use12h = m_app->settings().use12h;
    const Phase phase = computePhase(m, today, now);
    // Pictures are looked up (a file-existence check each) only while the
    // board shows them; a panel over the board keeps the last ones.
    const bool board = phase.kind == PhaseKind::normal;

    Header header;
    header.accent = QColor::fromRgba(m.accentValue());
    header.name = m.name();
    header.location = MasjidBoard::locationLine(m.locationText(), m_app->zone());
    header.clock = Fmt::fmtTime(now, use12h);
    header.meridiem = MasjidBoard::meridiem(now, use12h);
    header.clockWithSuffix = Fmt::fmtTime(now, use12h, true);
    header.date = Fmt::dateText(now);
    header.hijri = today ? Fmt::hijriText(today->hijri) : QString();
    header.logo = board ? mediaUrl(m.logo()) : m_header.logo;
    assign(this, m_header, std::move(header), &MasjidViewModel::headerChanged);

    std::optional<NextPrayer> next;
    if (const std::optional<AppState::Next> n = m_app->next())
        next = NextPrayer{n->index, n->remainingMs};
    QList<PrayerRow> rows = MasjidBoard::prayerRows(m, today, next, now, use12h);
    FooterLine footer = MasjidBoard::footerLine(next, m_app->message(), now);
    // Rows and footer share one signal, so the QVariant copy for QML is rebuilt only when either
    // one changed.
    if (rows != m_rows || footer != m_footer) {
        m_rows = std::move(rows);
        m_footer = std::move(footer);
        m_rowsVariant.clear();
        for (const PrayerRow &row : std::as_const(m_rows))
            m_rowsVariant.append(rowMap(row));
        emit tableChanged();
    }

    // A panel that is fading out keeps its last texts.
    PhaseTexts texts = m_phase;
    // Only the current phase's fields are overwritten. The duty cards below are rebuilt in every
    // phase.
    if (phase.kind == PhaseKind::iqamah) {
        const QString name = prayerName(phase.prayerIndex, now);
        texts.iqamahTitle = name.toUpper();
        texts.iqamahJawi = m.jawi() ? jawiFor(name) : QString();
        texts.countdown = MasjidBoard::iqamahCountdown(phase.start, phase.end, now);
    } else if (phase.kind == PhaseKind::solat) {
        texts.solat = MasjidBoard::solatLine(phase.prayerIndex, now);
    }
    texts.cards = MasjidBoard::dutyCards(m);
    assign(this, m_phase, std::move(texts), &MasjidViewModel::phaseChanged);

    // Outside the normal phase, the slide and side card stay frozen while the slide step keeps
    // advancing, so the board may return on a later slide.
    if (board) {
        Slide slide;
        slide.view = slideAt(slidesOrDefault(m), m_slideStep);
        if (slide.view.kind == QLatin1String("image"))
            slide.image = mediaUrl(slide.view.image);
        assign(this, m_slide, std::move(slide), &MasjidViewModel::slideChanged);

        Side side;
        side.qr = mediaUrl(m.qr());
        // QR presence comes from the resolved URL, not the configured name, so a name whose file
        // is missing hides the QR tile.
        side.card = MasjidBoard::sideCard(!side.qr.isEmpty(), m.tabung(), m.petugas(QStringLiteral("imamBertugas")));
        assign(this, m_side, std::move(side), &MasjidViewModel::sideChanged);
    }

    assign(this, m_verse, verseOfDay(m.activeVerses(), now), &MasjidViewModel::verseChanged);

    const QStringList items = announcementItems(m, now, today);
    // For example, 4 items at ticker step 9 show item 1. No items give −1, which yields an absent
    // ticker with empty text.
    const int current = rotationIndex(m_tickerStep, items.size());
    Ticker ticker{current >= 0, current >= 0 ? items.at(current) : QString()};
    assign(this, m_ticker, std::move(ticker), &MasjidViewModel::tickerChanged);

    // Last, so a panel that appears now is built from this rebuild's texts.
    assign(this, m_panel, panelFor(phase.kind), &MasjidViewModel::panelChanged);
}

QVariantList MasjidViewModel::dutyCards() const
{
    QVariantList out;
    for (const DutyCard &card : m_phase.cards) {
        out.append(QVariantMap{
            {QStringLiteral("label"), card.label},
            {QStringLiteral("value"), card.value},
            {QStringLiteral("highlighted"), card.highlighted},
        });
    }
    return out;
}

QVariantMap MasjidViewModel::slide() const
{
    const SlideView &v = m_slide.view;
    // An empty kind, as before the first board rebuild, is reported as "text".
    return {
        {QStringLiteral("kind"), v.kind.isEmpty() ? QStringLiteral("text") : v.kind},
        {QStringLiteral("label"), v.label},
        {QStringLiteral("title"), v.title},
        {QStringLiteral("subtitle"), v.subtitle},
        {QStringLiteral("detail"), v.detail},
        {QStringLiteral("image"), m_slide.image},
        {QStringLiteral("identity"), v.identity},
    };
}

QString MasjidViewModel::jumaatArabic()
{
    return QString::fromUtf8(kJumaatVerse.ar);
}

QString MasjidViewModel::jumaatLine()
{
    return quotedVerse(QString::fromUtf8(kJumaatVerse.ms), QString::fromUtf8(kJumaatVerse.ref));
}

QString MasjidViewModel::innaLillah()
{
    return QString::fromUtf8(kInnaLillah);
}

QUrl MasjidViewModel::iconIn(const QString &name, const QColor &color)
{
    // Few icons in few colours: build each data URL once.
    static QHash<QString, QUrl> cache;
    // The key includes alpha, so the same icon at the same RGB but a different alpha gets its own
    // entry.
    const QString key = name + QLatin1Char('|') + color.name(QColor::HexArgb);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;

    QFile file(QStringLiteral(":/qt/qml/Zentari/icons/masjid-%1.svg").arg(name));
    // A missing resource returns an empty URL and is not cached, so it is read again on every
    // call.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    // The off-white fill becomes the colour without alpha; alpha is applied separately below.
    svg.replace("#F4F1EA", color.name(QColor::HexRgb).toLatin1());
    if (color.alpha() < 255)
        svg.replace("<svg ", "<svg opacity=\"" + QByteArray::number(color.alphaF(), 'f', 3) + "\" ");
    const QUrl url(QStringLiteral("data:image/svg+xml;base64,") + QString::fromLatin1(svg.toBase64()));
    cache.insert(key, url);
    return url;
}
