/*
 * Keeps a working copy of the application settings and derives from it, the zone catalogue and the
 * AppState a single View value that every QML property reads. setApp copies the live settings
 * once, subscribes to AppState::changed and starts loading zones. Each editing method changes the
 * copy and calls refresh, which rebuilds the View and emits viewChanged only when it differs from
 * the last one. save validates the copy, hands it to AppState::updateSettings, and reports through
 * notice or saved when the callback runs. The host and PIN text fields live outside the copy until
 * save trims them into it.
 */
#include "settings_view_model.h"

#include "admin_server.h"
#include "clock.h"
#include "home_view_model.h"
#include "services.h"
#include "ui_common.h"
#include "ui_context.h"

#include <QDesktopServices>
#include <QDir>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSettingsPage, "zentari.settings.page")

namespace {
const QString kPickZoneFirst = QStringLiteral("Sila pilih zon terlebih dahulu.");
const QString kNoBrowser = QStringLiteral("Tidak dapat membuka pelayar.");
const QString kNotSaved = QStringLiteral("Tetapan tidak dapat disimpan: ");
const QString kStartErrorPrefix = QStringLiteral("Pelayan panel tidak dapat dimulakan: ");
} // namespace

SettingsViewModel::SettingsViewModel(QObject *parent)
    : QObject(parent)
{
}

QString SettingsViewModel::zoneEntry(const JakimZone &zone)
{
    return zone.jakimCode + QStringLiteral(" · ") + zone.negeri + QStringLiteral(": ") + zone.daerah;
}

// The picture count comes from the caller, but the folder count comes from listing the folder with
// HomeViewModel::imageList and no explicit files. It therefore reflects the folder's contents at
// each refresh.
QString SettingsViewModel::pictureSummaryFor(int imageCount, const std::optional<QString> &folder)
{
    QString text = QString::number(imageCount) + QStringLiteral(" gambar dipilih");
    if (folder) {
        // The folder's own pictures, counted as the slideshow will find them.
        const qsizetype count = HomeViewModel::imageList({}, folder).size();
        text += QStringLiteral(" · folder: ") + *folder + QStringLiteral(" (") + QString::number(count)
            + QStringLiteral(" gambar)");
    }
    return text;
}

// A file URL gives its local path unless that path is empty. A URL without a scheme counts only
// when its path is absolute, so relative or remote URLs yield none.
std::optional<QString> SettingsViewModel::localPath(const QUrl &url)
{
    if (url.isLocalFile()) {
        const QString path = url.toLocalFile();
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    }
    // A bare path (no scheme) is a local file too.
    if (url.scheme().isEmpty() && QDir::isAbsolutePath(url.path()))
        return url.path();
    return std::nullopt;
}

void SettingsViewModel::setApp(AppState *app)
{
    // Setting the same AppState again does nothing. Otherwise the old changed() connection is
    // dropped first, so a replaced AppState can no longer trigger refresh.
    if (m_app == app)
        return;
    if (m_appConnection)
        disconnect(m_appConnection);
    m_app = app;
    if (m_app) {
        m_appConnection = connect(m_app, &AppState::changed, this, &SettingsViewModel::refresh);
        // The live settings are copied only for the first AppState ever set. Edits in the copy
        // therefore survive a later swap, or a reset to null and back.
        if (!m_copied) {
            m_copied = true;
            m_s = m_app->settings().copy();
            m_hostText = m_s.masterHost;
            m_masterPinText = m_s.masterPin;
            emit hostTextChanged();
            emit masterPinTextChanged();
        }
    }
    emit appChanged();
    // refresh runs even when the app becomes null, and then the phone-control fields keep the
    // empty View defaults.
    refresh();
    if (m_app) {
        // The addresses may have changed since start-up (a new lease).
        m_app->refreshLanIps();
        loadZones();
    }
}

// The caller must make sure m_app is set, as setApp does. The zones and a refresh arrive later
// through the callback. A failed load still replaces m_zones with whatever the result carries.
void SettingsViewModel::loadZones()
{
    QPointer<SettingsViewModel> self(this);
    m_app->locations().allZones([self](LocationService::ZonesResult result) {
        // The page may be gone by the time the catalogue arrives.
        if (!self)
            return;
        if (!result.error.isEmpty())
            qCWarning(lcSettingsPage).noquote() << "Zone catalogue:" << result.error;
        self->m_zones = result.zones;
        self->refresh();
    });
}

void SettingsViewModel::setHostText(const QString &text)
{
    if (m_hostText == text)
        return;
    m_hostText = text;
    emit hostTextChanged();
}

void SettingsViewModel::setMasterPinText(const QString &text)
{
    if (m_masterPinText == text)
        return;
    m_masterPinText = text;
    emit masterPinTextChanged();
}

void SettingsViewModel::setSaving(bool saving)
{
    // Emits savingChanged only on a real change, so repeated calls with the same value are silent.
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

QString SettingsViewModel::versionText() const
{
    return QStringLiteral("Zentari · versi 1.2.0");
}

QString SettingsViewModel::emailText() const
{
    return QStringLiteral("sokongan@zentari.my");
}

QString SettingsViewModel::phoneText() const
{
    return QStringLiteral("+60 3-0000 0000");
}

QString SettingsViewModel::sourceText() const
{
    return QStringLiteral("Sumber waktu solat: JAKIM e-Solat melalui ") + QLatin1String(kDataServiceName);
}

// Builds a complete View from scratch each time rather than patching m_view. The equality check at
// the end alone decides whether QML hears viewChanged.
void SettingsViewModel::refresh()
{
    View v;
    v.mode = m_s.mode;
    v.role = m_s.role;
    v.phoneSection = m_s.mode == QLatin1String("masjid");
    // The duplicate fields need both masjid mode and the duplicate role. In any other mode they
    // stay hidden whatever the role.
    v.duplicateFields = v.phoneSection && m_s.role == QLatin1String("pendua");
    v.picturesSection = m_s.mode == QLatin1String("rumah");
    v.pin = m_s.pin;
    v.autoLocation = m_s.autoLocation;
    v.use12h = m_s.use12h;
    v.autostart = m_s.autostart;
    // The slider value is clamped to kMinInterval..kMaxInterval. For example, a stored 75 puts the
    // slider at 60 and a stored 2 puts it at 3.
    v.sliderValue = std::clamp(m_s.interval, kMinInterval, kMaxInterval);
    v.intervalText = QString::number(m_s.interval) + QStringLiteral(" s");
    v.pictureSummary = pictureSummaryFor(int(m_s.images.size()), m_s.folder);

    // zoneIndex stays -1 when no manual zone is set or the zone is missing from the catalogue.
    // With duplicate codes the first match wins.
    v.zoneIndex = -1;
    for (qsizetype i = 0; i < m_zones.size(); ++i) {
        v.zoneEntries << zoneEntry(m_zones[i]);
        if (v.zoneIndex < 0 && m_s.manualZone && m_zones[i].jakimCode == *m_s.manualZone)
            v.zoneIndex = int(i);
    }

    if (m_app) {
        const QStringList urls = m_app->adminUrls();
        // The URL text, the QR code and the chips always agree.
        v.urlIndex = m_urlIndex;
        // An out-of-range m_urlIndex, such as -1, or 3 with two URLs, falls back to adminUrl().
        v.panelUrl = m_urlIndex >= 0 && m_urlIndex < urls.size() ? urls[m_urlIndex] : m_app->adminUrl();
        // Chips are built only when there is more than one URL, so chipsVisible is false for a
        // single address.
        if (urls.size() > 1) {
            for (const QString &url : urls)
                v.chips << QUrl(url).host();
        }
        AdminServer &server = m_app->server();
        if (const std::optional<QString> error = server.startError())
            v.startError = kStartErrorPrefix + *error;
        v.localPanelUrl = QStringLiteral("http://localhost:") + QString::number(server.port());
        v.syncStatus = m_app->syncStatus().value_or(QString());
        v.credit = Fmt::copyright(m_app->clock().now());
    }

    // An unchanged view emits nothing, so an AppState::changed that alters no shown value does not
    // make QML re-read every property.
    if (v == m_view)
        return;
    m_view = std::move(v);
    emit viewChanged();
}

void SettingsViewModel::setMode(const QString &mode)
{
    // The editing setters store their value in the copy without checking it and rely on refresh to
    // announce any visible change.
    m_s.mode = mode;
    refresh();
}

void SettingsViewModel::setRole(const QString &role)
{
    m_s.role = role;
    refresh();
}

void SettingsViewModel::setAutoLocation(bool automatic)
{
    m_s.autoLocation = automatic;
    refresh();
}

void SettingsViewModel::chooseZone(int index)
{
    // An index outside the loaded catalogue is ignored, which also covers calls made before the
    // zones arrive.
    if (index < 0 || index >= m_zones.size())
        return;
    m_s.manualZone = m_zones[index].jakimCode;
    refresh();
}

void SettingsViewModel::newPin()
{
    m_s.pin = AppSettings::newPin();
    refresh();
}

void SettingsViewModel::addImages(const QList<QUrl> &files)
{
    for (const QUrl &url : files) {
        const std::optional<QString> path = localPath(url);
        // Pictures are stored as local paths and deduplicated by exact path text, so the same file
        // picked twice is listed once.
        if (path && !m_s.images.contains(*path))
            m_s.images.append(*path);
    }
    refresh();
}

void SettingsViewModel::pickFolder(const QUrl &folder)
{
    const std::optional<QString> path = localPath(folder);
    // An empty or non-local choice returns early, so the previous folder stays set.
    if (!path)
        return;
    m_s.folder = *path;
    refresh();
}

void SettingsViewModel::clearImages()
{
    m_s.images.clear();
    m_s.folder.reset();
    refresh();
}

void SettingsViewModel::setInterval(double seconds)
{
    // Rounds to the nearest whole second with halves away from zero, so 4.5 becomes 5 and 4.4
    // becomes 4.
    m_s.interval = int(std::lround(seconds));
    refresh();
}

void SettingsViewModel::setUse12h(bool on)
{
    m_s.use12h = on;
    refresh();
}

void SettingsViewModel::setAutostart(bool on)
{
    m_s.autostart = on;
    refresh();
}

void SettingsViewModel::selectUrl(int index)
{
    // The index is not checked here. refresh shows adminUrl() for any value outside the URL list.
    m_urlIndex = index;
    refresh();
}

void SettingsViewModel::testSound()
{
    if (m_app)
        m_app->testSound();
}

bool SettingsViewModel::openPanel()
{
    if (!m_app)
        return false;
    // Opens the localhost URL from the last View, which points at this device's own panel port.
    if (QDesktopServices::openUrl(QUrl(m_view.localPanelUrl)))
        return true;
    emit notice(kNoBrowser);
    return false;
}

void SettingsViewModel::save()
{
    // m_saving blocks a second save while the first callback is still pending. Without an AppState
    // there is nothing to save to.
    if (!m_app || m_saving)
        return;
    // A manual location without a chosen zone is refused before anything is handed over.
    if (!m_s.autoLocation && !m_s.manualZone) {
        emit notice(kPickZoneFirst);
        return;
    }
    // Taken whatever the role, so the fields keep their values when the
    // role goes back to "utama".
    m_s.masterHost = m_hostText.trimmed();
    m_s.masterPin = m_masterPinText.trimmed();

    setSaving(true);
    QPointer<SettingsViewModel> self(this);
    // autostart is captured by value because the callback may run after this model, and its copy,
    // has been destroyed.
    const bool autostart = m_s.autostart;
    m_app->updateSettings(m_s, [self, autostart](const QString &error) {
        // On failure the saving flag is cleared so the page can try again, and the error text
        // follows the kNotSaved prefix.
        if (!error.isEmpty()) {
            qCWarning(lcSettingsPage).noquote() << "Save:" << error;
            if (self) {
                self->setSaving(false);
                emit self->notice(kNotSaved + error);
            }
            return;
        }
        // Launch at login follows the stored settings even when the page
        // was left while the zone was being found again.
        UiContext::applyAutostart(autostart);
        if (self) {
            self->setSaving(false);
            emit self->saved();
        }
    });
}
