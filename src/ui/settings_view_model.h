#pragma once

#include "app_state.h"
#include "settings.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>

#include <optional>

/// @brief Everything the settings page shows and does, over a working copy
/// of the device settings.
///
/// The copy is taken from the live settings when the model is given its
/// AppState; nothing reaches the application until save() succeeds, apart
/// from the sound test. QML only lays out: every text, visibility and index
/// it shows is a property here, recomputed on every change of the copy or of
/// the AppState, and announced (viewChanged) only when something differs.
class SettingsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AppState *app READ app WRITE setApp NOTIFY appChanged)

    // The two text fields of a duplicate display, as typed.
    Q_PROPERTY(QString hostText READ hostText WRITE setHostText NOTIFY hostTextChanged)
    Q_PROPERTY(QString masterPinText READ masterPinText WRITE setMasterPinText NOTIFY masterPinTextChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

    // Mode and role
    Q_PROPERTY(QString mode READ mode NOTIFY viewChanged)
    Q_PROPERTY(QString role READ role NOTIFY viewChanged)
    Q_PROPERTY(bool phoneSectionVisible READ phoneSectionVisible NOTIFY viewChanged)
    Q_PROPERTY(bool duplicateFieldsVisible READ duplicateFieldsVisible NOTIFY viewChanged)
    Q_PROPERTY(bool picturesSectionVisible READ picturesSectionVisible NOTIFY viewChanged)

    // Phone control
    Q_PROPERTY(QString panelUrl READ panelUrl NOTIFY viewChanged)
    Q_PROPERTY(QString qrText READ qrText NOTIFY viewChanged)
    Q_PROPERTY(QStringList urlChips READ urlChips NOTIFY viewChanged)
    Q_PROPERTY(bool chipsVisible READ chipsVisible NOTIFY viewChanged)
    Q_PROPERTY(int urlIndex READ urlIndex NOTIFY viewChanged)
    Q_PROPERTY(QString pinText READ pinText NOTIFY viewChanged)
    Q_PROPERTY(QString startErrorText READ startErrorText NOTIFY viewChanged)
    Q_PROPERTY(bool startErrorVisible READ startErrorVisible NOTIFY viewChanged)
    Q_PROPERTY(QString localPanelUrl READ localPanelUrl NOTIFY viewChanged)
    Q_PROPERTY(QString syncStatusText READ syncStatusText NOTIFY viewChanged)
    Q_PROPERTY(bool syncStatusVisible READ syncStatusVisible NOTIFY viewChanged)

    // Location
    Q_PROPERTY(bool autoLocation READ autoLocation NOTIFY viewChanged)
    Q_PROPERTY(bool zonesMissing READ zonesMissing NOTIFY viewChanged)
    Q_PROPERTY(bool zoneDropdownVisible READ zoneDropdownVisible NOTIFY viewChanged)
    Q_PROPERTY(QStringList zoneEntries READ zoneEntries NOTIFY viewChanged)
    Q_PROPERTY(int zoneIndex READ zoneIndex NOTIFY viewChanged)

    // Pictures
    Q_PROPERTY(QString pictureSummary READ pictureSummary NOTIFY viewChanged)
    Q_PROPERTY(int sliderValue READ sliderValue NOTIFY viewChanged)
    Q_PROPERTY(QString intervalText READ intervalText NOTIFY viewChanged)

    // Display
    Q_PROPERTY(bool use12h READ use12h NOTIFY viewChanged)
    Q_PROPERTY(bool autostart READ autostart NOTIFY viewChanged)

    // About
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString creditText READ creditText NOTIFY viewChanged)
    Q_PROPERTY(QString emailText READ emailText CONSTANT)
    Q_PROPERTY(QString phoneText READ phoneText CONSTANT)
    Q_PROPERTY(QString sourceText READ sourceText CONSTANT)

public:
    static constexpr int kMinInterval = 3;
    static constexpr int kMaxInterval = 60;

    explicit SettingsViewModel(QObject *parent = nullptr);

    /// "<jakimCode> · <negeri>: <daerah>"
    [[nodiscard]] static QString zoneEntry(const JakimZone &zone);
    /// "N gambar dipilih", with " · folder: <path> (<count> gambar)" when a folder is set.
    [[nodiscard]] static QString pictureSummaryFor(int imageCount, const std::optional<QString> &folder);
    /// The local path a picker handed over, or none for anything that is not a file here.
    [[nodiscard]] static std::optional<QString> localPath(const QUrl &url);

    [[nodiscard]] AppState *app() const { return m_app; }
    void setApp(AppState *app);

    [[nodiscard]] QString hostText() const { return m_hostText; }
    void setHostText(const QString &text);
    [[nodiscard]] QString masterPinText() const { return m_masterPinText; }
    void setMasterPinText(const QString &text);
    [[nodiscard]] bool saving() const { return m_saving; }

    /// The working copy (the settings that save() would hand over).
    [[nodiscard]] const AppSettings &draft() const { return m_s; }

    [[nodiscard]] QString mode() const { return m_view.mode; }
    [[nodiscard]] QString role() const { return m_view.role; }
    [[nodiscard]] bool phoneSectionVisible() const { return m_view.phoneSection; }
    [[nodiscard]] bool duplicateFieldsVisible() const { return m_view.duplicateFields; }
    [[nodiscard]] bool picturesSectionVisible() const { return m_view.picturesSection; }
    [[nodiscard]] QString panelUrl() const { return m_view.panelUrl; }
    [[nodiscard]] QString qrText() const { return m_view.panelUrl; }
    [[nodiscard]] QStringList urlChips() const { return m_view.chips; }
    [[nodiscard]] bool chipsVisible() const { return !m_view.chips.isEmpty(); }
    [[nodiscard]] int urlIndex() const { return m_view.urlIndex; }
    [[nodiscard]] QString pinText() const { return m_view.pin; }
    [[nodiscard]] QString startErrorText() const { return m_view.startError; }
    [[nodiscard]] bool startErrorVisible() const { return !m_view.startError.isEmpty(); }
    [[nodiscard]] QString localPanelUrl() const { return m_view.localPanelUrl; }
    [[nodiscard]] QString syncStatusText() const { return m_view.syncStatus; }
    [[nodiscard]] bool syncStatusVisible() const { return m_view.duplicateFields && !m_view.syncStatus.isEmpty(); }
    [[nodiscard]] bool autoLocation() const { return m_view.autoLocation; }
    [[nodiscard]] bool zonesMissing() const { return !m_view.autoLocation && m_view.zoneEntries.isEmpty(); }
    [[nodiscard]] bool zoneDropdownVisible() const { return !m_view.autoLocation && !m_view.zoneEntries.isEmpty(); }
    [[nodiscard]] QStringList zoneEntries() const { return m_view.zoneEntries; }
    [[nodiscard]] int zoneIndex() const { return m_view.zoneIndex; }
    [[nodiscard]] QString pictureSummary() const { return m_view.pictureSummary; }
    [[nodiscard]] int sliderValue() const { return m_view.sliderValue; }
    [[nodiscard]] QString intervalText() const { return m_view.intervalText; }
    [[nodiscard]] bool use12h() const { return m_view.use12h; }
    [[nodiscard]] bool autostart() const { return m_view.autostart; }
    [[nodiscard]] QString versionText() const;
    [[nodiscard]] QString creditText() const { return m_view.credit; }
    [[nodiscard]] QString emailText() const;
    [[nodiscard]] QString phoneText() const;
    [[nodiscard]] QString sourceText() const;

    Q_INVOKABLE void setMode(const QString &mode);
    Q_INVOKABLE void setRole(const QString &role);
    Q_INVOKABLE void setAutoLocation(bool automatic);
    /// Takes the zone at @p index of zoneEntries as the manual zone.
    Q_INVOKABLE void chooseZone(int index);
    /// "Tukar PIN": a new PIN in the copy; the panel keeps the old one until saved.
    Q_INVOKABLE void newPin();
    /// Appends the picked files that are not listed yet; non-local entries are skipped.
    Q_INVOKABLE void addImages(const QList<QUrl> &files);
    /// Sets the picture folder; an empty or non-local choice changes nothing.
    Q_INVOKABLE void pickFolder(const QUrl &folder);
    /// "Kosongkan": no pictures and no folder.
    Q_INVOKABLE void clearImages();
    Q_INVOKABLE void setInterval(double seconds);
    Q_INVOKABLE void setUse12h(bool on);
    Q_INVOKABLE void setAutostart(bool on);
    /// Shows and encodes the panel URL at @p index of the chips.
    Q_INVOKABLE void selectUrl(int index);
    /// Plays the azan (or beep) at once, whatever the copy holds.
    Q_INVOKABLE void testSound();
    /// Opens the panel of this device in the browser; false (and a notice)
    /// when the system refused.
    Q_INVOKABLE bool openPanel();
    /// Validates, hands the copy to the AppState and, once stored, applies
    /// launch at login and emits saved(). Failures keep the page open.
    Q_INVOKABLE void save();

signals:
    void appChanged();
    void hostTextChanged();
    void masterPinTextChanged();
    void savingChanged();
    void viewChanged();
    /// A short message for the bottom of the page.
    void notice(const QString &text);
    /// The copy is now the live settings: the page closes.
    void saved();

private:
    struct View
    {
        QString mode;
        QString role;
        bool phoneSection = false;
        bool duplicateFields = false;
        bool picturesSection = false;
        QString panelUrl;
        QStringList chips;
        int urlIndex = 0;
        QString pin;
        QString startError;
        QString localPanelUrl;
        QString syncStatus;
        bool autoLocation = true;
        QStringList zoneEntries;
        int zoneIndex = -1;
        QString pictureSummary;
        int sliderValue = kMinInterval;
        QString intervalText;
        bool use12h = true;
        bool autostart = true;
        QString credit;
        bool operator==(const View &) const = default;
    };

    void refresh();
    void loadZones();
    void setSaving(bool saving);

    QPointer<AppState> m_app;
    QMetaObject::Connection m_appConnection;
    AppSettings m_s;
    bool m_copied = false;
    QString m_hostText;
    QString m_masterPinText;
    QList<JakimZone> m_zones;
    int m_urlIndex = 0;
    bool m_saving = false;
    View m_view;
};
