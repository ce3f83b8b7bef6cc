/*
 * Turns AppState values into the texts, layout numbers and slideshow state the home screen binds
 * to. Static rule functions compute each value from plain inputs. refresh() runs them on every
 * AppState change and stores the results through assign(), which signals only real changes. Width
 * and height feed layoutFor() through updateLayout(). The slideshow keeps its own image list,
 * index and timer: loadImages() rebuilds them and advance() steps through them.
 */
#include "home_view_model.h"

#include "ui_common.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <array>

namespace {

constexpr qreal kCompactBelow = 900;
constexpr qreal kCompactDesignHeight = 540;

/// Placeholder backgrounds while the family has not chosen any pictures.
constexpr std::array<QRgb, 4> kPlaceholderColors{{0xFF2C4A3F, 0xFF4A3A2A, 0xFF24394F, 0xFF47304A}};

constexpr std::array<const char *, 6> kImageExtensions{{".jpg", ".jpeg", ".png", ".webp", ".bmp", ".gif"}};

/// UTF-16 code units reordered so that comparing them compares code points:
/// surrogates (astral characters) must sort after U+E000..U+FFFF.
char16_t codePointKey(char16_t u)
{
    // Worked example: U+E000 maps to 0xD800 and U+FFFF to 0xF7FF, while surrogates U+D800..U+DFFF
    // map to 0xF800..0xFFFF. Order within each range is kept, and surrogates end up above every
    // other unit.
    if (u >= 0xE000)
        return char16_t(u - 0x800);
    if (u >= 0xD800)
        return char16_t(u + 0x2000);
    return u;
}

// The first differing unit decides; when one string is a prefix of the other, the shorter sorts
// first. Plain unit order would put an emoji before U+FFFD, but here it sorts after it, as its
// code point does.
bool codePointLess(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return codePointKey(x) < codePointKey(y);
    }
    return a.size() < b.size();
}

bool isImagePath(const QString &path)
{
    // Matching ignores case, so "A.JPG" counts; only the ending is checked.
    const QString lower = path.toLower();
    return std::any_of(kImageExtensions.begin(), kImageExtensions.end(),
                       [&](const char *ext) { return lower.endsWith(QLatin1String(ext)); });
}

} // namespace

HomeViewModel::HomeViewModel(QObject *parent) : QObject(parent), m_cards(new PrayerCardModel(this))
{
    // The initial layout is for a 0 by 0 area, which is compact at the smallest scale, 0.75, until
    // QML sets a size.
    m_layout = layoutFor(m_width, m_height);
    // The timer only gets its 6-second default here. It starts when loadImages() or
    // restartSlideshow() runs.
    m_slideTimer.setInterval(intervalMs(6));
    connect(&m_slideTimer, &QTimer::timeout, this, &HomeViewModel::advance);
    // With no app yet, this fills in the waiting texts.
    refresh();
}

// ---- Rules ----

HomeViewModel::Layout HomeViewModel::layoutFor(qreal width, qreal height)
{
    Layout l;
    // A 1920-wide screen is not compact: scale 1.2, margin 76.8, both insets 57.6, card gap 14.4.
    // A compact 400 by 450 window takes min(400/420, 450/540) ≈ 0.83. Its margin stays 20, its top
    // inset 28 and its gap 8.4 whatever the scale.
    l.compact = width < kCompactBelow;
    if (l.compact) {
        qreal byWidth = width / 420.0;
        if (height > 0)
            byWidth = std::min(byWidth, height / kCompactDesignHeight);
        l.scale = std::clamp(byWidth, 0.75, 1.2);
    } else {
        l.scale = std::clamp(width / 1600.0, 0.6, 1.6);
    }
    l.margin = l.compact ? 20.0 : 64.0 * l.scale;
    l.topInset = (l.compact ? 1.4 : 0.75) * l.margin;
    l.bottomInset = 0.75 * l.margin;
    l.cardsPerRow = l.compact ? 4 : 7;
    l.cardGap = l.compact ? 12.0 * 0.7 : 12.0 * l.scale;
    // On a compact screen at scale 0.83 the source line is still drawn at 1.
    l.sourceScale = std::clamp(l.scale, 1.0, 1.6);
    return l;
}

HomeViewModel::ClockParts HomeViewModel::clockParts(const QDateTime &now, bool use12h)
{
    ClockParts parts;
    parts.clock = Fmt::fmtTime(now, use12h);
    // An invalid time yields whatever fmtTime returns for it, with empty seconds and AM/PM parts.
    if (!now.isValid())
        return parts;
    parts.seconds = Fmt::two(now.time().second());
    if (use12h)
        parts.ampm = now.time().hour() >= 12 ? QStringLiteral("PTG") : QStringLiteral("PG");
    return parts;
}

QString HomeViewModel::countdown(qint64 ms)
{
    // Negative times clamp to 0 and milliseconds are truncated. 3,905,999 ms is 3905 s, which is 1
    // h, 5 min and 5 s, shown as "1 jam 5 min 05 s". The hours are left out below one hour.
    const qint64 total = ms < 0 ? 0 : ms / 1000;
    const qint64 h = total / 3600;
    const qint64 m = total % 3600 / 60;
    const qint64 s = total % 60;
    QString text;
    if (h >= 1)
        text = QString::number(h) + QStringLiteral(" jam ");
    return text + QString::number(m) + QStringLiteral(" min ") + Fmt::two(s) + QStringLiteral(" s");
}

HomeViewModel::NextLine HomeViewModel::nextLine(const std::optional<AppState::Next> &next,
                                                const std::optional<QString> &message)
{
    NextLine line;
    // The index is checked against kPrayers because it picks the display name, so an out-of-range
    // index is treated like no next prayer. Without a message, the default loading text is shown.
    if (!next || next->index < 0 || next->index >= int(kPrayers.size())) {
        line.status = message.value_or(QStringLiteral("Memuatkan waktu solat…"));
        return line;
    }
    line.hasNext = true;
    line.name = QString::fromLatin1(kPrayers[std::size_t(next->index)].name);
    line.countdown = countdown(next->remainingMs);
    return line;
}

int HomeViewModel::highlightedCard(const std::optional<AppState::Next> &next, const std::optional<DayTimes> &today,
                                   const QDateTime &now)
{
    // Both the next prayer and today's times are needed, and the index must fall inside today's
    // times.
    if (!next || !today || next->index < 0 || next->index >= int(today->times.size()))
        return -1;
    // After Isyak the next prayer is tomorrow's Imsak; today's Imsak card is past.
    return today->times[std::size_t(next->index)] > now ? next->index : -1;
}

QStringList HomeViewModel::cardTimes(const std::optional<DayTimes> &today, bool use12h)
{
    QStringList times;
    // Gives one entry per kPrayers entry, each read from today's times at the same index.
    for (std::size_t i = 0; i < kPrayers.size(); ++i)
        times << (today ? Fmt::fmtTime(today->times[i], use12h) : QStringLiteral("--:--"));
    return times;
}

QString HomeViewModel::zoneText(const std::optional<ZoneInfo> &zone)
{
    if (!zone)
        return QStringLiteral("Mengesan lokasi…");
    return zone->label + QStringLiteral(" · ") + zone->code;
}

QString HomeViewModel::connectionText(bool autoLocation, bool online, const QDateTime &locatedAt, bool use12h)
{
    // A manual zone takes precedence over the connection state, and offline over online. The
    // update time is added only when a location time is known.
    if (!autoLocation)
        return QStringLiteral("Zon dipilih secara manual");
    if (!online)
        return QStringLiteral("Luar talian · guna data tersimpan");
    QString text = QStringLiteral("Internet disambung");
    if (locatedAt.isValid())
        text += QStringLiteral(" · lokasi dikemas kini ") + Fmt::fmtTime(locatedAt, use12h);
    return text;
}

QString HomeViewModel::sourceLine(const QDateTime &now)
{
    return QStringLiteral("Sumber: JAKIM e-Solat melalui ") + QLatin1String(kDataServiceName)
        + QStringLiteral("  ·  ") + Fmt::copyright(now);
}

QStringList HomeViewModel::imageList(const QStringList &images, const std::optional<QString> &folder)
{
    QStringList list;
    for (const QString &path : images) {
        // Chosen files keep their given order as long as they still exist as regular files;
        // missing ones drop out silently.
        if (QFileInfo(path).isFile())
            list << path;
    }
    if (!folder || !QFileInfo(*folder).isDir())
        return list;

    // Direct entries only; hidden files count like any other file.
    const QDir dir(*folder);
    QStringList found;
    // Hidden and system entries are included and the listing is unsorted. The order comes from the
    // sort below, so it does not depend on the file system.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        if (isImagePath(path))
            found << path;
    }
    std::sort(found.begin(), found.end(), codePointLess);
    return list + found;
}

QColor HomeViewModel::placeholderColorAt(int index)
{
    const int n = int(kPlaceholderColors.size());
    // The double modulo keeps negative indices in range: -1 gives ((-1 % 4) + 4) % 4 = 3.
    return QColor::fromRgb(kPlaceholderColors[std::size_t(((index % n) + n) % n)]);
}

int HomeViewModel::intervalMs(int intervalSeconds)
{
    // Zero or a negative value gives 1000 ms, so the timer never fires back to back.
    return std::max(1, intervalSeconds) * 1000;
}

// ---- Properties ----

template<typename T>
void HomeViewModel::assign(T &field, const T &value, void (HomeViewModel::*signal)())
{
    // Emits the given signal only when the value differs, so the per-second refresh leaves
    // unchanged texts unsignalled.
    if (field == value)
        return;
    field = value;
    emit(this->*signal)();
}

void HomeViewModel::setApp(AppState *app)
{
    if (m_app == app)
        return;
    // The old AppState's changed() must no longer reach refresh(), or two states would overwrite
    // each other's values.
    if (m_appConnection)
        disconnect(m_appConnection);
    m_app = app;
    if (m_app)
        m_appConnection = connect(m_app, &AppState::changed, this, &HomeViewModel::refresh);
    emit appChanged();
    // Refreshing at once fills the properties from the new state, or the waiting texts when it is
    // null.
    refresh();
}

void HomeViewModel::setWidth(qreal width)
{
    if (qFuzzyCompare(m_width, width))
        return;
    m_width = width;
    emit widthChanged();
    updateLayout();
}

void HomeViewModel::setHeight(qreal height)
{
    if (qFuzzyCompare(m_height, height))
        return;
    m_height = height;
    emit heightChanged();
    updateLayout();
}

void HomeViewModel::updateLayout()
{
    const Layout l = layoutFor(m_width, m_height);
    // Every other layout field follows from compact and scale, so comparing these two is enough to
    // decide whether anything changed.
    if (l.compact == m_layout.compact && qFuzzyCompare(l.scale, m_layout.scale))
        return;
    m_layout = l;
    emit layoutChanged();
}

void HomeViewModel::refresh()
{
    // Only the zone and status texts are reset here; the other properties keep their last values.
    if (!m_app) {
        // Nothing known yet: the screen shows its waiting texts.
        const NextLine line = nextLine(std::nullopt, std::nullopt);
        assign(m_zoneText, zoneText(std::nullopt), &HomeViewModel::zoneTextChanged);
        assign(m_statusText, line.status, &HomeViewModel::statusTextChanged);
        return;
    }
    const AppSettings &s = m_app->settings();
    const QDateTime now = m_app->now();
    const std::optional<DayTimes> &today = m_app->today();
    const std::optional<AppState::Next> next = m_app->next();

    const ClockParts clock = clockParts(now, s.use12h);
    assign(m_clockText, clock.clock, &HomeViewModel::clockTextChanged);
    assign(m_secondsText, clock.seconds, &HomeViewModel::secondsTextChanged);
    assign(m_ampmText, clock.ampm, &HomeViewModel::ampmTextChanged);
    assign(m_dateText, Fmt::dateText(now), &HomeViewModel::dateTextChanged);
    assign(m_hijriText, Fmt::hijriText(today ? today->hijri : QString()), &HomeViewModel::hijriTextChanged);

    const std::optional<ZoneInfo> zone = m_app->zone();
    assign(m_zoneText, zoneText(zone), &HomeViewModel::zoneTextChanged);
    assign(m_zoneKnown, zone.has_value(), &HomeViewModel::zoneKnownChanged);
    assign(m_connectionText, connectionText(s.autoLocation, m_app->online(), m_app->locatedAt(), s.use12h),
           &HomeViewModel::connectionTextChanged);
    assign(m_online, m_app->online(), &HomeViewModel::onlineChanged);

    const NextLine line = nextLine(next, m_app->message());
    assign(m_hasNext, line.hasNext, &HomeViewModel::hasNextChanged);
    assign(m_nextName, line.name, &HomeViewModel::nextNameChanged);
    assign(m_countdownText, line.countdown, &HomeViewModel::countdownTextChanged);
    assign(m_statusText, line.status, &HomeViewModel::statusTextChanged);

    // The highlight uses the same now as the clock texts, so the two agree.
    m_cards->update(cardTimes(today, s.use12h), highlightedCard(next, today, now));
    assign(m_sourceLine, sourceLine(now), &HomeViewModel::sourceLineChanged);
    assign(m_masjidActive, m_app->masjidActive(), &HomeViewModel::masjidActiveChanged);
}

// ---- Slideshow ----

QString HomeViewModel::currentSource() const
{
    if (m_images.isEmpty())
        return {};
    // The modulo keeps the index inside the list. The path is returned as a file URL string for
    // QML image sources.
    return QUrl::fromLocalFile(m_images[m_index % m_images.size()]).toString();
}

QString HomeViewModel::nextSource() const
{
    // Pre-loading only matters when the picture will really change.
    if (m_images.size() < 2)
        return {};
    return QUrl::fromLocalFile(m_images[(m_index + 1) % m_images.size()]).toString();
}

void HomeViewModel::loadImages()
{
    if (!m_app) {
        // Without an app the slideshow runs over the placeholders at the default settings'
        // interval.
        restartSlideshow({}, AppSettings().interval);
        return;
    }
    const AppSettings &s = m_app->settings();
    restartSlideshow(imageList(s.images, s.folder), s.interval);
}

void HomeViewModel::restartSlideshow(const QStringList &images, int intervalSeconds)
{
    m_images = images;
    m_index = 0;
    // start() with an interval restarts a running timer, so the next change comes a full interval
    // after the reload.
    m_slideTimer.start(intervalMs(intervalSeconds));
    emit imagesChanged();
    // indexChanged is emitted even if the index was already 0, since the pictures behind it
    // changed.
    emit indexChanged();
}

void HomeViewModel::advance()
{
    const int n = count();
    // With no pictures count() is 4, so this cycles the placeholder colours.
    if (n < 2)
        return;
    m_index = (m_index + 1) % n;
    emit indexChanged();
}
