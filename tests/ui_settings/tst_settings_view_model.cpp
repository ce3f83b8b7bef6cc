// The settings page's logic: sections by mode and role, the working copy
// and what reaches the live settings, zones, pictures, the interval, the
// panel address with its QR code, and saving.

#include "qr_code.h"
#include "settings_rig.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <qrencode.h>

namespace {

// Unit tests for SettingsViewModel, each run against a SettingsRig that provides the app state, a
// key-value store, a fake data server, a clock, a sound player and the network interfaces. Every
// test builds a rig and calls setApp first. Edits then go through the view model's setters, and
// the test checks the draft, the live settings, the store, the view properties and the saved and
// notice signals. The zone catalogue arrives asynchronously, so tests that need it wait with QTRY
// until 60 entries are listed. Two helpers encode text with libqrencode and read the modules back
// from a painted image, so the QR item can be compared module by module.
const QString kSynced = QStringLiteral("Disegerakkan dengan TV utama");

// Converts each C string to a QUrl in the given order, keeping duplicates and empty strings, so
// addImages sees the raw list.
QList<QUrl> files(std::initializer_list<const char *> paths)
{
    QList<QUrl> out;
    for (const char *p : paths)
        out << QUrl(QString::fromUtf8(p));
    return out;
}

// Opening for writing creates an empty file. A failed open is recorded as a test failure with the
// path as message, and it returns from this helper only.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
}

/// libqrencode's own encoding of @p text, as the phone's reader expects it.
QrMatrix referenceEncoding(const QString &text)
{
    const QByteArray data = text.toUtf8();
    // Version 0 lets libqrencode pick the smallest symbol that fits, with error correction level M
    // and 8-bit mode. A null result leaves the default matrix, which the caller's isEmpty check
    // rejects.
    QRcode *code = QRcode_encodeString8bit(data.constData(), 0, QR_ECLEVEL_M);
    QrMatrix m;
    if (!code)
        return m;
    m.size = code->width;
    // The library's data is width×width bytes in row-major order, and only the lowest bit tells
    // whether a module is dark.
    for (int i = 0; i < m.size * m.size; ++i)
        m.dark << ((code->data[i] & 1) != 0);
    // The bits are copied into m before the library's symbol is freed.
    QRcode_free(code);
    return m;
}

/// Reads the modules back from a drawing: the bounding box of the dark
/// pixels is the symbol (its corners are finder patterns), sampled at each
/// module's centre.
QrMatrix sampleModules(const QImage &image, int size)
{
    // Starting left and top at the image extent and right and bottom at -1 lets the first dark
    // pixel set all four bounds. If right is still -1, no dark pixel was found.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Any pixel with a gray level below 128 counts as dark.
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    QrMatrix m;
    // With no dark pixels this returns the default matrix, which cannot equal a non-empty
    // expectation.
    if (right < 0)
        return m;
    m.size = size;
    // Pixels per module: a 25-module symbol filling 150 pixels gives 6.0, so column 0 is sampled
    // at left + 3, the middle of its first module.
    const double mw = double(right - left + 1) / size;
    const double mh = double(bottom - top + 1) / size;
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c)
            m.dark << (qGray(image.pixel(int(left + (c + 0.5) * mw), int(top + (r + 0.5) * mh))) < 128);
    }
    return m;
}

/// Stands in for the system browser.
class BrowserStub : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to open, in call order.
    QList<QUrl> opened;
public slots:
    // The slot name must match the "open" string given to QDesktopServices::setUrlHandler.
    void open(const QUrl &url) { opened << url; }
};

} // namespace

// Each private slot is run as a test function, and a slot ending in _data supplies rows to the
// slot of the same name without the suffix.
class TestSettingsViewModel : public QObject
{
    Q_OBJECT

private slots:
    void sectionsByModeAndRole_data();
    void sectionsByModeAndRole();
    void editsStayInTheCopyUntilSaved();

    void zoneEntriesAndIndex_data();
    void zoneEntriesAndIndex();
    void zoneMissingFromCatalogueStillSaves();
    void saveRefusedWithoutZone();
    void lateCatalogueIgnoredAfterClose();

    void picturesListedOnce();
    void clearThenCancelKeepsLivePictures();
    void folderSummaryCountsPictures();
    void intervalSlider_data();
    void intervalSlider();

    void panelAddresses_data();
    void panelAddresses();
    void qrCodeDrawsChosenUrl();
    void openPanelOpensLocalAddress();
    void testSoundPlaysAtOnce();

    void saveRearmsOnlyWhatChanged_data();
    void saveRearmsOnlyWhatChanged();
    void saveAppliesAutostartAndTrimsFields();
    void storeFailureKeepsPageOpen();

    void aboutTexts();
};

// ---- Sections ----

void TestSettingsViewModel::sectionsByModeAndRole_data()
{
    // mode, role, autoLocation and catalogue drive the setup. The five remaining columns are read
    // by QTEST under their names as the expected visibility flags.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("autoLocation");
    QTest::addColumn<bool>("catalogue");
    QTest::addColumn<bool>("phone");
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<bool>("pictures");
    QTest::addColumn<bool>("dropdown");
    QTest::addColumn<bool>("zonesMissing");

    QTest::newRow("rumah, utama, auto") << "rumah" << "utama" << true << true << false << false << true << false << false;
    QTest::newRow("rumah, pendua: no phone section") << "rumah" << "pendua" << true << true << false << false << true << false << false;
    QTest::newRow("masjid, utama") << "masjid" << "utama" << true << true << true << false << false << false << false;
    QTest::newRow("masjid, pendua") << "masjid" << "pendua" << true << true << true << true << false << false << false;
    QTest::newRow("manual zone, catalogue") << "rumah" << "utama" << false << true << false << false << true << true << false;
    // Without a catalogue and with automatic location off, no dropdown can be offered, so
    // zonesMissing is the only zone flag set.
    QTest::newRow("manual zone, no catalogue") << "masjid" << "utama" << false << false << true << false << false << false << true;
    // A mode that is neither rumah nor masjid shows neither the phone section nor the pictures
    // section.
    QTest::newRow("unknown mode") << "pejabat" << "pendua" << true << true << false << false << false << false << false;
}

void TestSettingsViewModel::sectionsByModeAndRole()
{
    QFETCH(QString, mode);
    QFETCH(QString, role);
    QFETCH(bool, autoLocation);
    QFETCH(bool, catalogue);

    SettingsRig rig;
    // The route must be set before the view model exists so that its single /zones request gets
    // the 404.
    if (!catalogue)
        rig.data.route(QStringLiteral("/zones"), jsonReply("not found", 404));
    SettingsViewModel vm;
    vm.setApp(rig.state.get());
    // setApp issues exactly one catalogue request, whether or not it succeeds.
    QTRY_VERIFY(rig.data.count(QStringLiteral("/zones")) == 1);
    if (catalogue)
        QTRY_COMPARE(vm.zoneEntries().size(), 60);

    vm.setMode(mode);
    vm.setRole(role);
    vm.setAutoLocation(autoLocation);

    QTEST(vm.phoneSectionVisible(), "phone");
    QTEST(vm.duplicateFieldsVisible(), "duplicate");
    QTEST(vm.picturesSectionVisible(), "pictures");
    QTEST(vm.zoneDropdownVisible(), "dropdown");
    QTEST(vm.zonesMissing(), "zonesMissing");
}

void TestSettingsViewModel::editsStayInTheCopyUntilSaved()
{
    SettingsRig rig;
    // A snapshot of the live settings taken before any edit, compared after the page is gone.
    const AppSettings before = rig.state->settings();
    {
        // Destroying the view model at the end of this block without calling save is the cancel
        // path.
        SettingsViewModel vm;
        vm.setApp(rig.state.get());
        vm.setMode(QStringLiteral("masjid"));
        QVERIFY(vm.phoneSectionVisible());
        QVERIFY(!vm.picturesSectionVisible());
        vm.setRole(QStringLiteral("pendua"));
        vm.setHostText(QStringLiteral("192.168.1.20"));
        vm.setAutoLocation(false);
        // Every setter below changes only the draft, which the checks after the block confirm.
        vm.newPin();
        vm.addImages(files({"file:///foto/a.jpg"}));
        vm.setUse12h(!before.use12h);
        vm.setAutostart(!before.autostart);
        vm.setInterval(30);
        QCOMPARE(vm.draft().mode, QStringLiteral("masjid"));
        QCOMPARE(vm.draft().images, QStringList{QStringLiteral("/foto/a.jpg")});
        // "Batal": the page goes away without saving.
    }
    // Nothing reached the live settings, masjid mode was never activated, and nothing was written
    // under the settings key.
    QCOMPARE(rig.state->settings(), before);
    QVERIFY(!rig.state->masjidActive());
    QVERIFY(!rig.store.read(QLatin1String(AppSettings::kStoreKey)));
}

// ---- Zones ----

void TestSettingsViewModel::zoneEntriesAndIndex_data()
{
    QTest::addColumn<std::optional<QString>>("manualZone");
    QTest::addColumn<int>("index");

    // 51 is SGR01's position in the 60-entry catalogue. A code not listed, or no zone at all,
    // gives index -1.
    QTest::newRow("listed") << std::optional<QString>(QStringLiteral("SGR01")) << 51;
    QTest::newRow("first entry") << std::optional<QString>(QStringLiteral("JHR01")) << 0;
    QTest::newRow("not in catalogue") << std::optional<QString>(QStringLiteral("XYZ99")) << -1;
    QTest::newRow("none") << std::optional<QString>() << -1;
}

void TestSettingsViewModel::zoneEntriesAndIndex()
{
    QFETCH(std::optional<QString>, manualZone);
    AppSettings s;
    s.autoLocation = false;
    s.manualZone = manualZone;
    SettingsRig rig(s);
    SettingsViewModel vm;
    vm.setApp(rig.state.get());
    QTRY_COMPARE(vm.zoneEntries().size(), 60);

    QCOMPARE(vm.zoneEntries().first(), QStringLiteral("JHR01 · Johor: Pulau Aur dan Pulau Pemanggil"));
    QCOMPARE(vm.zoneEntries().at(51),
             QStringLiteral("SGR01 · Selangor: Gombak, Petaling, Sepang, Hulu Langat, Hulu Selangor, Shah Alam"));
    QTEST(vm.zoneIndex(), "index");

    // Index 58 maps to WLY01 in the draft only. The live manualZone is checked below to be
    // unchanged.
    vm.chooseZone(58);
    QCOMPARE(vm.draft().manualZone, std::optional<QString>(QStringLiteral("WLY01")));
    QCOMPARE(vm.zoneIndex(), 58);
    QCOMPARE(rig.state->settings().manualZone, manualZone);
}

void TestSettingsViewModel::zoneMissingFromCatalogueStillSaves()
{
    AppSettings s = SettingsRig::manualSgr01();
    // A zone code absent from the catalogue leaves zoneIndex at -1 but still counts as a chosen
    // zone when saving.
    s.manualZone = QStringLiteral("XYZ99");
    SettingsRig rig(s);
    SettingsViewModel vm;
    vm.setApp(rig.state.get());
    QTRY_COMPARE(vm.zoneEntries().size(), 60);
    QCOMPARE(vm.zoneIndex(), -1);

    QSignalSpy saved(&vm, &SettingsViewModel::saved);
    QSignalSpy notice(&vm, &SettingsViewModel::notice);
    vm.setUse12h(false);
    vm.save();
    QTRY_COMPARE(saved.size(), 1);
    // No notice: saving refuses only a missing zone, not one the catalogue lacks.
    QVERIFY(notice.isEmpty());
    QCOMPARE(rig.state->settings().manualZone, std::optional<QString>(QStringLiteral("XYZ99")));
    QCOMPARE(rig.state->settings().use12h, false);
}

void TestSettingsViewModel::saveRefusedWithoutZone()
{
    SettingsRig rig;
    const AppSettings before = rig.state->settings();
    SettingsViewModel vm;
    vm.setApp(rig.state.get());
    QTRY_COMPARE(vm.zoneEntries().size(), 60);
    QSignalSpy saved(&vm, &SettingsViewModel::saved);
    QSignalSpy notice(&vm, &SettingsViewModel::notice);

    // With automatic location off and no manual zone in the default settings, save must refuse.
    vm.setAutoLocation(false);
    vm.setUse12h(!before.use12h);
    vm.save();

    // The refusal is synchronous, so a plain QCOMPARE follows save with no wait.
    QCOMPARE(notice.size(), 1);
    QCOMPARE(notice.first().first().toString(), QStringLiteral("Sila pilih zon terlebih dahulu."));
    QVERIFY(saved.isEmpty());
    QVERIFY(!vm.saving());
    QCOMPARE(rig.state->settings(), before);
    QVERIFY(!rig.store.read(QLatin1String(AppSettings::kStoreKey)));
    // The page stays with every edit in place.
    QVERIFY(!vm.draft().autoLocation);
    QCOMPARE(vm.draft().use12h, !before.use12h);

    // Once a zone is chosen, the same kept draft saves.
    vm.chooseZone(51);
    vm.save();
    QTRY_COMPARE(saved.size(), 1);
    QCOMPARE(rig.state->settings().manualZone, std::optional<QString>(QStringLiteral("SGR01")));
}

void TestSettingsViewModel::lateCatalogueIgnoredAfterClose()
{
    SettingsRig rig;
    auto vm = std::make_unique<SettingsViewModel>();
    vm->setApp(rig.state.get());
    vm.reset(); // closed before the catalogue came
    // The catalogue is cached just before it is handed on; handing it to the
    // page that is gone must be a no-op.
    QTRY_VERIFY(rig.store.read(QStringLiteral("zones_cache")).has_value());
    // Delivers anything still queued for the destroyed page. A crash here, or a second catalogue
    // request, would fail the test.
    QCoreApplication::processEvents();
    QCOMPARE(rig.data.count(QStringLiteral("/zones")), 1);
}

// ---- Pictures ----

void TestSettingsViewModel::picturesListedOnce()
{
    AppSettings s;
    s.images = {QStringLiteral("/foto/a.jpg")};
    SettingsRig rig(s);
    SettingsViewModel vm;
    vm.setApp(rig.state.get());

    // Entries already listed (a.jpg), repeated in the batch (b.png), non-local (https) or empty
    // are dropped, which leaves a, b and d in order.
    vm.addImages(files({"file:///foto/a.jpg", "file:///foto/b.png", "file:///foto/b.png", "https://contoh.my/c.jpg", ""}));
    vm.addImages(files({"file:///foto/b.png", "/foto/d.gif"}));

    QCOMPARE(vm.draft().images,
             (QStringList{QStringLiteral("/foto/a.jpg"), QStringLiteral("/foto/b.png"), QStringLiteral("/foto/d.gif")}));
    QCOMPARE(vm.pictureSummary(), QStringLiteral("3 gambar dipilih"));
    QCOMPARE(rig.state->settings().images, QStringList{QStringLiteral("/foto/a.jpg")});
}

void TestSettingsViewModel::clearThenCancelKeepsLivePictures()
{
    // A real directory is used so the live folder survives, and it can be compared after the page
    // closes.
    QTemporaryDir folder;
    AppSettings s;
    s.images = {QStringLiteral("/foto/a.jpg"), QStringLiteral("/foto/b.jpg")};
    s.folder = folder.path();
    SettingsRig rig(s);
    {
        SettingsViewModel vm;
        vm.setApp(rig.state.get());
        vm.addImages(files({"file:///foto/c.jpg"}));
        // clearImages empties both the picture list and the folder in the draft.
        vm.clearImages();
        QVERIFY(vm.draft().images.isEmpty());
        QVERIFY(!vm.draft().folder);
        QCOMPARE(vm.pictureSummary(), QStringLiteral("0 gambar dipilih"));
        // A cancelled folder picker changes nothing.
        vm.pickFolder(QUrl());
        QVERIFY(!vm.draft().folder);
    }
    // Both the pictures added and the clearing stayed in the draft, so the live list and folder
    // are the originals.
    QCOMPARE(rig.state->settings().images, s.images);
    QCOMPARE(rig.state->settings().folder, s.folder);
}

void TestSettingsViewModel::folderSummaryCountsPictures()
{
    QTemporaryDir folder;
    // A.JPG, b.png and c.webp count, so extension matching ignores case. notes.txt does not count.
    for (const char *name : {"A.JPG", "b.png", "c.webp", "notes.txt"})
        touch(folder.filePath(QString::fromLatin1(name)));
    // A directory named like a picture is not counted.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("d.jpg")));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    // The count is not recursive, so sub/e.jpg is not included and the total stays at 3.
    touch(folder.filePath(QStringLiteral("sub/e.jpg")));

    SettingsRig rig;
    SettingsViewModel vm;
    vm.setApp(rig.state.get());
    vm.addImages(files({"file:///foto/a.jpg"}));
    vm.pickFolder(QUrl::fromLocalFile(folder.path()));
    QCOMPARE(vm.pictureSummary(),
             QStringLiteral("1 gambar dipilih · folder: %1 (3 gambar)").arg(folder.path()));

    // Counted afresh: a picture added to the folder shows at the next change.
    touch(folder.filePath(QStringLiteral("f.gif")));
    // Any changed signal from the state makes the view model recount, so the new f.gif gives 4.
    emit rig.state->changed();
    QCOMPARE(vm.pictureSummary(),
             QStringLiteral("1 gambar dipilih · folder: %1 (4 gambar)").arg(folder.path()));

    // A folder that does not exist is still shown, with a count of 0.
    vm.pickFolder(QUrl::fromLocalFile(folder.filePath(QStringLiteral("hilang"))));
    QCOMPARE(vm.pictureSummary(),
             QStringLiteral("1 gambar dipilih · folder: %1 (0 gambar)").arg(folder.filePath(QStringLiteral("hilang"))));
}

void TestSettingsViewModel::intervalSlider_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("slider");
    QTest::addColumn<QString>("text");

    // The slider is clamped to 3..60 while the text and the draft keep the stored value: 90 shows
    // the slider at 60 and "90 s", and 1 shows 3 and "1 s".
    QTest::newRow("in range") << 6 << 6 << "6 s";
    QTest::newRow("above: slider at the end") << 90 << 60 << "90 s";
    QTest::newRow("below: slider at the start") << 1 << 3 << "1 s";
}

void TestSettingsViewModel::intervalSlider()
{
    QFETCH(int, stored);
    AppSettings s;
    s.interval = stored;
    SettingsRig rig(s);
    SettingsViewModel vm;
    vm.setApp(rig.state.get());
    QTEST(vm.sliderValue(), "slider");
    QTEST(vm.intervalText(), "text");
    QCOMPARE(vm.draft().interval, stored);

    // A fractional slider position is rounded, so 12.6 becomes 13 in the draft, the slider and the
    // text.
    vm.setInterval(12.6);
    QCOMPARE(vm.draft().interval, 13);
    QCOMPARE(vm.sliderValue(), 13);
    QCOMPARE(vm.intervalText(), QStringLiteral("13 s"));
    QCOMPARE(rig.state->settings().interval, stored);
}

// ---- Phone control ----

void TestSettingsViewModel::panelAddresses_data()
{
    QTest::addColumn<QList<NetInterface>>("interfaces");
    QTest::addColumn<int>("select");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("chips");

    // The panel listens on port 8765. With no interface found, the address falls back to
    // localhost.
    QTest::newRow("no network") << QList<NetInterface>{} << 0 << "http://localhost:8765" << QStringList{};
    QTest::newRow("one address") << QList<NetInterface>{{"wlan0", {"192.168.1.20"}}} << 0
                                 << "http://192.168.1.20:8765" << QStringList{};
    // The chips do not follow interface order: in these rows the wlan0 address comes first, and
    // index 0 selects it.
    QTest::newRow("two, first") << QList<NetInterface>{{"eth0", {"10.0.0.5"}}, {"wlan0", {"192.168.1.20"}}} << 0
                                << "http://192.168.1.20:8765" << QStringList{"192.168.1.20", "10.0.0.5"};
    QTest::newRow("two, second chosen")
        << QList<NetInterface>{{"eth0", {"10.0.0.5"}}, {"wlan0", {"192.168.1.20"}}} << 1 << "http://10.0.0.5:8765"
        << QStringList{"192.168.1.20", "10.0.0.5"};
    // An out-of-range chip index falls back to the first address.
    QTest::newRow("index out of range falls back")
        << QList<NetInterface>{{"eth0", {"10.0.0.5"}}, {"wlan0", {"192.168.1.20"}}} << 5
        << "http://192.168.1.20:8765" << QStringList{"192.168.1.20", "10.0.0.5"};
}

void TestSettingsViewModel::panelAddresses()
{
    QFETCH(QList<NetInterface>, interfaces);
    QFETCH(int, select);
    QFETCH(QString, url);

    SettingsRig rig;
    // Found only now: the page must look the addresses up again when it opens.
    rig.interfaces = interfaces;
    SettingsViewModel vm;
    vm.setApp(rig.state.get());
    // Selecting before reading checks that panelUrl and qrText both follow the chosen chip.
    vm.selectUrl(select);

    QCOMPARE(vm.panelUrl(), url);
    QCOMPARE(vm.qrText(), url);
    QTEST(vm.urlChips(), "chips");
    // Chips are shown only when there is more than one interface.
    QCOMPARE(vm.chipsVisible(), interfaces.size() > 1);
    // The local panel address stays on localhost whatever the interfaces are.
    QCOMPARE(vm.localPanelUrl(), QStringLiteral("http://localhost:8765"));
    QVERIFY(!vm.startErrorVisible());
}

void TestSettingsViewModel::qrCodeDrawsChosenUrl()
{
    SettingsRig rig;
    rig.interfaces = {{QStringLiteral("wlan0"), {QStringLiteral("192.168.1.20")}},
                      {QStringLiteral("eth0"), {QStringLiteral("10.0.0.5")}}};
    SettingsViewModel vm;
    vm.setApp(rig.state.get());
    QrCodeItem qr;
    qr.setSize(QSizeF(150, 150));
    // qr only redraws if selectUrl emits viewChanged. Without this connection the item would keep
    // the first URL.
    QObject::connect(&vm, &SettingsViewModel::viewChanged, &qr, [&] { qr.setText(vm.qrText()); });
    qr.setText(vm.qrText());

    // Chip 1 is tested before chip 0 so that a change of text is needed each time.
    for (int chip : {1, 0}) {
        vm.selectUrl(chip);
        // adminUrls is indexed the same way as the chips.
        const QString url = rig.state->adminUrls().at(chip);
        const QrMatrix expected = referenceEncoding(url);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(qr.matrix(), expected);

        // What is drawn, black on white, reads back as the same modules.
        QImage image(150, 150, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        qr.paint(&painter);
        painter.end();
        QCOMPARE(sampleModules(image, expected.size), expected);

        // And a real reader decodes it, given the quiet zone of the frame.
        const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        // zbarimg is optional. Without it the decode step is skipped for both chips.
        if (zbar.isEmpty())
            continue;
        QTemporaryDir tmp;
        // A 20-pixel white margin on each side (150 + 2 × 20 = 190) gives the reader the quiet
        // zone the item does not draw.
        QImage framed(190, 190, QImage::Format_RGB32);
        framed.fill(Qt::white);
        QPainter(&framed).drawImage(20, 20, image);
        const QString png = tmp.filePath(QStringLiteral("qr.png"));
        QVERIFY(framed.save(png));
        QProcess reader;
        // --raw prints only the decoded data and -q suppresses the status lines, so the output can
        // be compared with the URL after trimming.
        reader.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), png});
        // Waits up to 30 seconds for the reader to exit.
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), url);
    }
}

void TestSettingsViewModel::openPanelOpensLocalAddress()
{
    SettingsRig rig;
    rig.interfaces = {{QStringLiteral("wlan0"), {QStringLiteral("192.168.1.20")}}};
    SettingsViewModel vm;
    vm.setApp(rig.state.get());
    BrowserStub browser;
    // http URLs go to the stub instead of a real browser. The handler is removed straight after
    // openPanel so later tests are not affected.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    QSignalSpy notice(&vm, &SettingsViewModel::notice);

    // openPanel reports success, and the empty notice spy confirms no error text was raised.
    QVERIFY(vm.openPanel());
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

    // This device's own panel, not the LAN address shown for phones.
    QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("http://localhost:8765"))});
    QVERIFY(notice.isEmpty());
}

void TestSettingsViewModel::testSoundPlaysAtOnce()
{
    SettingsRig rig;
    SettingsViewModel vm;
    vm.setApp(rig.state.get());
    // The mode change stays in the draft. The live mode is still rumah afterwards.
    vm.setMode(QStringLiteral("masjid")); // whatever the copy holds
    vm.testSound();
    // No azan file is set, so the beep stands in for it.
    QCOMPARE(rig.player.played, QStringList{rig.dir.path() + QStringLiteral("/beep.wav")});
    QCOMPARE(rig.state->settings().mode, QStringLiteral("rumah"));
}

// ---- Saving ----

void TestSettingsViewModel::saveRearmsOnlyWhatChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("zoneReset");
    QTest::addColumn<bool>("syncRearmed");

    // Changing only use12h affects neither the zone nor the sync. A new manual zone resets the
    // zone and fetches again. A new PIN for the main display restarts the sync.
    QTest::newRow("use12h only") << "use12h" << false << false;
    QTest::newRow("manual zone") << "zone" << true << false;
    QTest::newRow("main display PIN") << "masterPin" << false << true;
}

void TestSettingsViewModel::saveRearmsOnlyWhatChanged()
{
    QFETCH(QString, change);
    QFETCH(bool, zoneReset);
    QFETCH(bool, syncRearmed);

    // A duplicate display, synchronised with a main display on loopback.
    FakeHttpServer master;
    QVERIFY(master.start());
    master.route(QStringLiteral("/api/config"), jsonReply(R"({"config":{},"mode":"rumah"})"));
    AppSettings s = SettingsRig::manualSgr01();
    s.role = QStringLiteral("pendua");
    s.masterHost = QStringLiteral("127.0.0.1:%1").arg(master.port());
    s.masterPin = QStringLiteral("123456");
    SettingsRig rig(s);
    QSignalSpy refreshed(rig.state.get(), &AppState::refreshed);
    // init performs the first refresh and starts the sync. Both are awaited so the baseline is
    // settled before the page opens.
    rig.state->init();
    QTRY_COMPARE(refreshed.size(), 1);
    // kSynced is the status text reported once the sync with the main display has succeeded.
    QTRY_COMPARE(rig.state->syncStatus(), std::optional<QString>(kSynced));
    QCOMPARE(rig.state->zone()->code, QStringLiteral("SGR01"));

    SettingsViewModel vm;
    vm.setApp(rig.state.get());
    QTRY_COMPARE(vm.zoneEntries().size(), 60);
    QCOMPARE(vm.syncStatusText(), kSynced);
    QVERIFY(!vm.syncStatusVisible()); // a home display shows no phone section
    // Visibility is toggled through masjid and back to rumah, so the draft differs from the live
    // settings only by the change under test.
    vm.setMode(QStringLiteral("masjid"));
    QVERIFY(vm.syncStatusVisible());
    vm.setMode(QStringLiteral("rumah"));

    // The request count is taken after the initial load, so any later growth comes from the save.
    const int dataRequests = int(rig.data.requests().size());
    refreshed.clear();

    if (change == QLatin1String("use12h"))
        vm.setUse12h(!s.use12h);
    else if (change == QLatin1String("zone"))
        vm.chooseZone(58);
    else
        vm.setMasterPinText(QStringLiteral("654321"));

    QSignalSpy saved(&vm, &SettingsViewModel::saved);
    vm.save();

    // Both are decided synchronously inside updateSettings.
    QCOMPARE(!rig.state->zone().has_value(), zoneReset);
    // A restarted sync leaves the synced status and is running immediately after save returns.
    QCOMPARE(rig.state->syncStatus() != std::optional<QString>(kSynced), syncRearmed);
    QCOMPARE(rig.state->syncRunning(), syncRearmed);
    QTRY_COMPARE(saved.size(), 1);
    // Only a zone change triggers a new refresh and new data requests.
    QCOMPARE(refreshed.size(), zoneReset ? 1 : 0);
    QCOMPARE(rig.data.requests().size() > dataRequests, zoneReset);
    if (syncRearmed) // the new PIN goes to the main display at once
        QTRY_COMPARE(master.requests().last().headers.value("x-pin"), QByteArray("654321"));

    const AppSettings live = rig.state->settings();
    // After a successful save, the live settings equal the draft and reloading from the store
    // gives the same settings.
    QCOMPARE(live, vm.draft());
    QCOMPARE(AppSettings::load(rig.store), live);
}

void TestSettingsViewModel::saveAppliesAutostartAndTrimsFields()
{
    QList<bool> autostartCalls;
    // The hook records autostart calls instead of changing the system, and it is cleared after the
    // save.
    UiContext::setAutostartHook([&](bool on) { autostartCalls << on; });
    SettingsRig rig;
    SettingsViewModel vm;
    vm.setApp(rig.state.get());
    QSignalSpy saved(&vm, &SettingsViewModel::saved);

    vm.setAutostart(false);
    // Leading and trailing whitespace, including a tab, is trimmed before saving.
    vm.setHostText(QStringLiteral("  192.168.1.20:8766 "));
    vm.setMasterPinText(QStringLiteral(" 112233\t"));
    // The fields are kept whatever the role.
    vm.setRole(QStringLiteral("utama"));
    vm.save();
    QTRY_COMPARE(saved.size(), 1);
    UiContext::setAutostartHook({});

    // Autostart is applied exactly once, with the new value false.
    QCOMPARE(autostartCalls, QList<bool>{false});
    QCOMPARE(rig.state->settings().autostart, false);
    QCOMPARE(rig.state->settings().masterHost, QStringLiteral("192.168.1.20:8766"));
    QCOMPARE(rig.state->settings().masterPin, QStringLiteral("112233"));
    // Role "utama" with an address: no synchronisation starts.
    QVERIFY(!rig.state->syncRunning());
}

void TestSettingsViewModel::storeFailureKeepsPageOpen()
{
    QList<bool> autostartCalls;
    UiContext::setAutostartHook([&](bool on) { autostartCalls << on; });
    SettingsRig rig;
    SettingsViewModel vm;
    vm.setApp(rig.state.get());
    QSignalSpy saved(&vm, &SettingsViewModel::saved);
    QSignalSpy notice(&vm, &SettingsViewModel::notice);

    // With store writes failing, save must emit a notice and neither saved nor the autostart hook.
    rig.store.failWrites = true;
    vm.setUse12h(false);
    vm.save();
    UiContext::setAutostartHook({});

    QTRY_COMPARE(notice.size(), 1);
    QVERIFY(notice.first().first().toString().startsWith(QStringLiteral("Tetapan tidak dapat disimpan: ")));
    QVERIFY(saved.isEmpty());
    QVERIFY(!vm.saving());
    // No autostart call was made, so autostart is applied only after the store write succeeds.
    QVERIFY(autostartCalls.isEmpty());
}

void TestSettingsViewModel::aboutTexts()
{
    SettingsRig rig;
    SettingsViewModel vm;
    vm.setApp(rig.state.get());
    QCOMPARE(vm.versionText(), QStringLiteral("Zentari · versi 1.2.0"));
    QVERIFY(vm.creditText().contains(QStringLiteral("2024")));
    QCOMPARE(vm.sourceText(), QStringLiteral("Sumber waktu solat: JAKIM e-Solat melalui waktusolat.app"));

    // The year follows the display's clock.
    rig.clock.set(Fixtures::myt(2031, 1, 2, 9, 0));
    // The year is read from the clock again on each changed signal, not fixed when setApp is
    // called.
    emit rig.state->changed();
    QVERIFY(vm.creditText().contains(QStringLiteral("2031")));
}

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because Q_OBJECT classes are defined in this .cpp.
QTEST_MAIN(TestSettingsViewModel)
#include "tst_settings_view_model.moc"
