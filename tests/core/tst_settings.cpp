/*
 * Tests AppSettings end to end. It checks the default record and the exact JSON that toJson
 * writes. It checks how fromJson reads values: absent or null keys take defaults, some conversions
 * are lenient, and a wrong type is refused. It checks how load recovers from a missing,
 * undecodable or invalid stored document, what save returns, that copies are independent, how
 * newPin spreads its draws, and a round trip through SqliteStore. The helpers in the anonymous
 * namespace build an expected record by laying overrides over the defaults. Because a default
 * record draws a random PIN, they leave the PIN out of the comparison unless a test names one.
 * Each data-driven slot gets its rows from the matching _data slot, fetched by column name.
 */
#include "kv_store.h"
#include "settings.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <stdexcept>

/// QCOMPARE cannot print JSON values; compare and show both dumps instead.
#define JSON_COMPARE(actual, expected)                                                              \
    do {                                                                                            \
        const ordered_json a_ = (actual), e_ = (expected);                                          \
        QVERIFY2(a_ == e_, (a_.dump() + "\n   expected " + e_.dump()).c_str());                     \
    } while (false)

namespace {

// The single store key under which the whole settings document is kept as one text; tests read and
// write it directly to plant or inspect stored documents.
const QString kKey = QString::fromLatin1(AppSettings::kStoreKey);

// The twelve top-level keys in the exact order toJson emits them; comparing keysOf results against
// this list checks order as well as membership, since ordered_json keeps insertion order.
const QStringList kKeys{
    QStringLiteral("mode"),   QStringLiteral("autoLocation"), QStringLiteral("manualZone"),
    QStringLiteral("images"), QStringLiteral("folder"),       QStringLiteral("interval"),
    QStringLiteral("use12h"), QStringLiteral("autostart"),    QStringLiteral("pin"),
    QStringLiteral("role"),   QStringLiteral("masterHost"),   QStringLiteral("masterPin"),
};

// True only for exactly six digits with a nonzero first digit, i.e. the texts "100000" to
// "999999"; "0042" and "1234567" both fail.
bool isPin(const QString &pin)
{
    // Static, so the pattern is compiled once and shared by every call.
    static const QRegularExpression re(QStringLiteral("^[1-9][0-9]{5}$"));
    return re.match(pin).hasMatch();
}

// Used only on test literals that are valid JSON; malformed text is fed to the store instead,
// never through this helper.
ordered_json parse(const QByteArray &text)
{
    return ordered_json::parse(text.toStdString());
}

QStringList keysOf(const ordered_json &j)
{
    QStringList keys;
    // Walks the object in its stored order, so the list shows how keys are ordered and not just
    // which are present.
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.append(qs(it.key()));
    return keys;
}

/// The stored document, decoded.
ordered_json storedDoc(const KeyValueStore &store)
{
    // An empty result means the store holds no entry; it becomes JSON null so a later JSON_COMPARE
    // against a record fails and prints both sides.
    const auto text = store.read(kKey);
    if (!text)
        return nullptr;
    return ordered_json::parse(text->toStdString());
}

/// The canonical defaults with @p overrides laid over them, "pin" removed
/// unless the overrides name one.
ordered_json expectedJson(const ordered_json &overrides)
{
    // A default record carries a randomly drawn PIN, which is why the pin key is removed below
    // unless the overrides supply one.
    ordered_json j = AppSettings().toJson();
    // Assigning to a key that already exists keeps its position, so the result keeps the default
    // key order whatever order the overrides use; {"interval":12} yields the defaults with
    // interval 12 and no pin key.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        j[it.key()] = it.value();
    if (!overrides.contains("pin"))
        j.erase("pin");
    return j;
}

// Takes its argument by value, so the caller's document keeps its pin.
ordered_json withoutPin(ordered_json j)
{
    j.erase("pin");
    return j;
}

/// Checks @p s against defaults + @p overrides; a PIN not named must be fresh.
void checkRecord(const AppSettings &s, const ordered_json &overrides, const QString &oldPin = {})
{
    const ordered_json expected = expectedJson(overrides);
    // The PIN is compared only when the overrides fix it; otherwise it is stripped from the actual
    // side to match the expected side.
    const ordered_json actual = overrides.contains("pin") ? s.toJson() : withoutPin(s.toJson());
    QVERIFY2(actual == expected, (actual.dump() + "\n   expected " + expected.dump()).c_str());
    if (overrides.contains("pin"))
        return;
    // With no PIN named, the record must still hold a well-formed one, drawn fresh.
    QVERIFY2(isPin(s.pin), qPrintable(s.pin));
    // Passed when a damaged document held a PIN, so a recovered record that salvaged that PIN
    // instead of drawing a new one fails.
    if (!oldPin.isEmpty())
        QVERIFY2(s.pin != oldPin, "the damaged document's PIN must not survive");
}

} // namespace

// Each private slot is one test case; a slot named with _data supplies the rows that its namesake
// fetches with QFETCH.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // Pins down every field of a default-constructed record, including empty optionals and empty
    // host and master PIN texts.
    void defaults()
    {
        const AppSettings s;
        QCOMPARE(s.mode, QStringLiteral("rumah"));
        QCOMPARE(s.autoLocation, true);
        QCOMPARE(s.manualZone, std::nullopt);
        QVERIFY(s.images.isEmpty());
        QCOMPARE(s.folder, std::nullopt);
        QCOMPARE(s.interval, 6);
        QCOMPARE(s.use12h, true);
        QCOMPARE(s.autostart, true);
        QVERIFY(isPin(s.pin));
        QCOMPARE(s.role, QStringLiteral("utama"));
        QCOMPARE(s.masterHost, QString());
        QCOMPARE(s.masterPin, QString());
        // Each default record draws its own PIN (three equal draws: ~1e-12).
        const AppSettings b, c;
        // Fails only when all three PINs are equal, so two equal draws by chance are tolerated.
        QVERIFY(!(s.pin == b.pin && b.pin == c.pin));
    }

    // Checks the emitted key order and the exact compact text; the random PIN is spliced in with
    // arg so the rest can be compared literally.
    void toJsonShape()
    {
        const AppSettings s;
        const ordered_json j = s.toJson();
        QVERIFY(j.is_object());
        QCOMPARE(keysOf(j), kKeys);
        // Compact text with no spaces; unset optionals serialize as null and an empty image list
        // as [].
        QCOMPARE(qs(j.dump()), QStringLiteral(R"({"mode":"rumah","autoLocation":true,"manualZone":null,)"
                                              R"("images":[],"folder":null,"interval":6,"use12h":true,)"
                                              R"("autostart":true,"pin":"%1","role":"utama",)"
                                              R"("masterHost":"","masterPin":""})")
                                   .arg(s.pin));

        // A second record with its optionals set, to check they serialize as strings and that
        // interval stays an integer type.
        AppSettings f;
        f.manualZone = QStringLiteral("SGR01");
        f.folder = QStringLiteral("/home/u/Gambar");
        f.images = QStringList{QStringLiteral("/a.jpg"), QStringLiteral("/b.png")};
        f.interval = 15;
        const ordered_json k = f.toJson();
        QCOMPARE(keysOf(k), kKeys);
        QVERIFY(k["manualZone"].is_string());
        QVERIFY(k["folder"].is_string());
        QVERIFY(k["interval"].is_number_integer());
        JSON_COMPARE(k["images"], ordered_json::parse(R"(["/a.jpg","/b.png"])"));
    }

    // Each row gives an input document and the fields in which the resulting record must differ
    // from the defaults. The rows show several rules: null or absent means the default, unknown
    // keys are ignored, and texts such as mode "kedai" or pin "0042" are kept without validation.
    void fromJson_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<QByteArray>("overrides");

        QTest::newRow("empty object") << QByteArray("{}") << QByteArray("{}");
        QTest::newRow("mode masjid") << QByteArray(R"({"mode":"masjid"})") << QByteArray(R"({"mode":"masjid"})");
        QTest::newRow("mode unchecked text") << QByteArray(R"({"mode":"kedai"})") << QByteArray(R"({"mode":"kedai"})");
        // Every key null: the record equals the defaults and, with no pin override, must carry a
        // freshly drawn PIN.
        QTest::newRow("all null") << QByteArray(R"({"mode":null,"autoLocation":null,"manualZone":null,"images":null,
            "folder":null,"interval":null,"use12h":null,"autostart":null,"pin":null,"role":null,
            "masterHost":null,"masterPin":null})")
                                  << QByteArray("{}");
        QTest::newRow("every field set") << QByteArray(R"({"mode":"masjid","autoLocation":false,"manualZone":"SGR01",
            "images":["/p/1.jpg","/p/2.jpg"],"folder":"/p","interval":30,"use12h":false,"autostart":false,
            "pin":"654321","role":"pendua","masterHost":"192.168.1.20:8080","masterPin":"111222"})")
                                         << QByteArray(R"({"mode":"masjid","autoLocation":false,"manualZone":"SGR01",
            "images":["/p/1.jpg","/p/2.jpg"],"folder":"/p","interval":30,"use12h":false,"autostart":false,
            "pin":"654321","role":"pendua","masterHost":"192.168.1.20:8080","masterPin":"111222"})");
        // Input key order does not matter; the record and its JSON follow field order.
        QTest::newRow("keys in another order") << QByteArray(R"({"masterPin":"9","pin":"123456","mode":"masjid"})")
                                               << QByteArray(R"({"mode":"masjid","pin":"123456","masterPin":"9"})");
        QTest::newRow("unknown keys ignored") << QByteArray(R"({"theme":"dark","mode":"masjid"})")
                                              << QByteArray(R"({"mode":"masjid"})");
        QTest::newRow("pin text unchecked") << QByteArray(R"({"pin":"0042"})") << QByteArray(R"({"pin":"0042"})");
        // An empty text stays an empty string; it is not turned into null or into the default.
        QTest::newRow("empty texts kept") << QByteArray(R"({"manualZone":"","folder":"","role":""})")
                                          << QByteArray(R"({"manualZone":"","folder":"","role":""})");
        QTest::newRow("unicode texts") << QByteArray(R"({"folder":"/gambar/مسجد","masterHost":"ٱلْمَسْجِد"})")
                                       << QByteArray(R"({"folder":"/gambar/مسجد","masterHost":"ٱلْمَسْجِد"})");

        // interval: truncated toward zero, no range check, clamped into int.
        QTest::newRow("interval 12.7") << QByteArray(R"({"interval":12.7})") << QByteArray(R"({"interval":12})");
        QTest::newRow("interval 6.9") << QByteArray(R"({"interval":6.9})") << QByteArray(R"({"interval":6})");
        QTest::newRow("interval -3.9") << QByteArray(R"({"interval":-3.9})") << QByteArray(R"({"interval":-3})");
        QTest::newRow("interval 0.5") << QByteArray(R"({"interval":0.5})") << QByteArray(R"({"interval":0})");
        QTest::newRow("interval 60.0") << QByteArray(R"({"interval":60.0})") << QByteArray(R"({"interval":60})");
        QTest::newRow("interval 1000") << QByteArray(R"({"interval":1000})") << QByteArray(R"({"interval":1000})");
        QTest::newRow("interval 0") << QByteArray(R"({"interval":0})") << QByteArray(R"({"interval":0})");
        QTest::newRow("interval -5") << QByteArray(R"({"interval":-5})") << QByteArray(R"({"interval":-5})");
        QTest::newRow("interval null") << QByteArray(R"({"interval":null})") << QByteArray(R"({"interval":6})");
        // Out-of-range values clamp to the int limits: 1e300 becomes 2147483647 and -1e300 becomes
        // -2147483648.
        QTest::newRow("interval 1e300") << QByteArray(R"({"interval":1e300})")
                                        << QByteArray(R"({"interval":2147483647})");
        QTest::newRow("interval -1e300") << QByteArray(R"({"interval":-1e300})")
                                         << QByteArray(R"({"interval":-2147483648})");
        // Truncation happens before clamping: 2147483647.9 becomes exactly 2147483647.
        QTest::newRow("interval 2147483647.9") << QByteArray(R"({"interval":2147483647.9})")
                                               << QByteArray(R"({"interval":2147483647})");
        QTest::newRow("interval 99999999999") << QByteArray(R"({"interval":99999999999})")
                                              << QByteArray(R"({"interval":2147483647})");
        QTest::newRow("interval -99999999999") << QByteArray(R"({"interval":-99999999999})")
                                               << QByteArray(R"({"interval":-2147483648})");
        // An unsigned integer far beyond int range clamps to the maximum just like a huge double.
        QTest::newRow("interval uint64 max") << QByteArray(R"({"interval":18446744073709551615})")
                                             << QByteArray(R"({"interval":2147483647})");

        // images: texts kept, anything else dropped.
        QTest::newRow("images empty") << QByteArray(R"({"images":[]})") << QByteArray(R"({"images":[]})");
        // Only top-level strings survive, in their original order; the nested ["/c"] is dropped
        // even though it holds text.
        QTest::newRow("images mixed")
            << QByteArray(R"({"images":["/a.jpg",1,null,"/b.jpg",true,{"x":1},["/c"],"/d.png"]})")
            << QByteArray(R"({"images":["/a.jpg","/b.jpg","/d.png"]})");
        QTest::newRow("images no texts") << QByteArray(R"({"images":[1,2.5,false]})") << QByteArray(R"({"images":[]})");
        QTest::newRow("images duplicates kept") << QByteArray(R"({"images":["/a","/a"]})")
                                                << QByteArray(R"({"images":["/a","/a"]})");
    }
    // After the record check, confirms that the record re-serializes with the full key set and an
    // integer interval.
    void fromJson()
    {
        QFETCH(QByteArray, doc);
        QFETCH(QByteArray, overrides);
        const AppSettings s = AppSettings::fromJson(parse(doc));
        checkRecord(s, parse(overrides));
        // QVERIFY inside checkRecord returns only from the helper, so this check stops the test
        // before it runs further checks on a record already known to be wrong.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(keysOf(s.toJson()), kKeys);
        QVERIFY(s.toJson()["interval"].is_number_integer());
    }

    // A null pin draws a new PIN on each call; among five draws at least two must differ.
    void pinNullDrawsFreshPins()
    {
        QSet<QString> pins;
        for (int i = 0; i < 5; ++i) {
            const AppSettings s = AppSettings::fromJson(parse(R"({"pin":null})"));
            QVERIFY(isPin(s.pin));
            pins.insert(s.pin);
        }
        QVERIFY(pins.size() > 1);
    }

    // Each row replaces one key of a good document with a JSON value of the wrong type. No
    // coercion is expected: the number 123456 for pin, the text "6" for interval and 1 for
    // autoLocation are all refused. Rows are named key=value.
    void fromJsonWrongType_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value");
        const std::pair<const char *, const char *> rows[] = {
            {"mode", "1"},           {"mode", "true"},        {"mode", "[\"masjid\"]"}, {"mode", "{}"},
            {"autoLocation", "\"true\""}, {"autoLocation", "1"}, {"autoLocation", "[]"},
            {"manualZone", "5"},     {"manualZone", "false"}, {"manualZone", "{\"code\":\"SGR01\"}"},
            {"images", "\"/a.jpg\""}, {"images", "{}"},       {"images", "3"},          {"images", "true"},
            {"folder", "false"},     {"folder", "7"},         {"folder", "[\"/p\"]"},
            {"interval", "\"6\""},   {"interval", "true"},    {"interval", "[]"},       {"interval", "{}"},
            {"use12h", "\"no\""},    {"use12h", "0"},         {"use12h", "[]"},
            {"autostart", "\"x\""},  {"autostart", "1"},      {"autostart", "{}"},
            {"pin", "123456"},       {"pin", "true"},         {"pin", "[\"123456\"]"},
            {"role", "1"},           {"role", "false"},       {"role", "{}"},
            {"masterHost", "[]"},    {"masterHost", "0"},     {"masterHost", "true"},
            {"masterPin", "1234"},   {"masterPin", "false"},  {"masterPin", "[]"},
        };
        for (const auto &[key, value] : rows)
            QTest::addRow("%s=%s", key, value) << QString::fromLatin1(key) << QByteArray(value);
    }
    // Covers both paths for a wrongly typed value. fromJson must throw std::invalid_argument
    // naming the key in double quotes. load must warn, fall back to the defaults with a new PIN
    // and store that record.
    void fromJsonWrongType()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        // An otherwise good document: one wrong value spoils all of it.
        ordered_json doc = parse(R"({"mode":"masjid","autoLocation":false,"manualZone":"SGR01","images":["/a"],
            "folder":"/p","interval":9,"use12h":false,"autostart":false,"pin":"777777","role":"pendua",
            "masterHost":"10.0.0.2","masterPin":"888888"})");
        // Only this one key changes; every other value in the document is valid.
        doc[ss(key)] = parse(value);

        try {
            (void)AppSettings::fromJson(doc);
            // Reached only if fromJson returned normally.
            QFAIL("no error");
        } catch (const std::invalid_argument &e) {
            // The message must contain the key wrapped in double quotes, e.g. "interval", so a
            // message naming a different key fails.
            QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1Char('"') + key + QLatin1Char('"')), e.what());
        }

        MemoryStore store;
        // The spoiled document goes into the store as text, so load reaches it by decoding JSON
        // rather than through a map built in code.
        QVERIFY(store.write(kKey, qs(doc.dump())));
        // ignoreMessage also makes the warning required: the test fails if load never emits a
        // warning matching this pattern and the offending key.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("stored settings are invalid.*\"%1\"").arg(key)));
        const AppSettings s = AppSettings::load(store);
        // Empty overrides plus the old PIN: every field must be default and the PIN newly drawn.
        checkRecord(s, ordered_json::object(), QStringLiteral("777777"));
        // Stored back at once, as the defaults with the new PIN.
        JSON_COMPARE(storedDoc(store), s.toJson());
    }

    void fromJsonNonFiniteInterval_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity();
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
    }
    void fromJsonNonFiniteInterval()
    {
        // JSON text cannot hold these, but a map built in code can: they are a
        // wrong type, never an undefined conversion.
        QFETCH(double, value);
        // Building the document in code is the only way to place a NaN or an infinity in it.
        ordered_json doc = ordered_json::object();
        doc["interval"] = value;
        // The first call only checks the exception type; the second call catches it to inspect the
        // message.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, (void)AppSettings::fromJson(doc));
        try {
            (void)AppSettings::fromJson(doc);
        } catch (const std::invalid_argument &e) {
            // The message must name the interval key in quotes, the same rule as for other wrong
            // types.
            QVERIFY2(QByteArray(e.what()).contains("\"interval\""), e.what());
        }
    }

    // Top-level values that are valid JSON but not objects; an array is refused even when it
    // contains a settings object.
    void fromJsonNotAnObject_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::newRow("array") << QByteArray(R"([{"mode":"masjid"}])");
        QTest::newRow("string") << QByteArray(R"("masjid")");
        QTest::newRow("number") << QByteArray("42");
        QTest::newRow("bool") << QByteArray("true");
        QTest::newRow("null") << QByteArray("null");
    }
    // fromJson must throw, and load must warn and recover from the same document.
    void fromJsonNotAnObject()
    {
        QFETCH(QByteArray, doc);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, (void)AppSettings::fromJson(parse(doc)));

        MemoryStore store;
        // These texts are valid JSON, so load is expected to take the invalid-settings path, not
        // the not-JSON path; "null" included.
        QVERIFY(store.write(kKey, QString::fromUtf8(doc)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("stored settings are invalid")));
        const AppSettings s = AppSettings::load(store);
        checkRecord(s, ordered_json::object());
        JSON_COMPARE(storedDoc(store), s.toJson());
    }

    // With no stored entry, load returns the defaults and writes them once.
    void loadMissingStoresDefaults()
    {
        MemoryStore store;
        const AppSettings s = AppSettings::load(store);
        checkRecord(s, ordered_json::object());
        QCOMPARE(store.writeCount, 1);
        const ordered_json stored = storedDoc(store);
        QCOMPARE(keysOf(stored), kKeys);
        JSON_COMPARE(stored, s.toJson());

        // The next start finds the same PIN.
        const AppSettings again = AppSettings::load(store);
        // Equality covers the PIN, so the second load must have read back the stored PIN rather
        // than drawing one.
        QVERIFY(again == s);
        // The count rises to 2: load writes the record back even when the stored text was already
        // canonical.
        QCOMPARE(store.writeCount, 2);
    }

    // A partial document is filled in with defaults and rewritten in full.
    void loadModeOnly()
    {
        MemoryStore store;
        QVERIFY(store.write(kKey, QStringLiteral(R"({"mode":"masjid"})")));
        const AppSettings s = AppSettings::load(store);
        checkRecord(s, parse(R"({"mode":"masjid"})"));

        // Stored back with all twelve keys, in field order, as canonical text.
        const QString text = *store.read(kKey);
        QCOMPARE(keysOf(parse(text.toUtf8())), kKeys);
        QVERIFY2(text.startsWith(QStringLiteral(R"({"mode":"masjid","autoLocation":true,"manualZone":null,)")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(R"("interval":6,)")), qPrintable(text));
        // The stored text matches dumpJson of the record, the same text that save writes.
        QCOMPARE(text, qs(dumpJson(s.toJson())));
    }

    // Both an explicit null and an absent key yield the default 6.
    void loadInterval_data()
    {
        QTest::addColumn<QString>("doc");
        QTest::addColumn<int>("interval");
        QTest::newRow("12.7") << R"({"interval":12.7})" << 12;
        QTest::newRow("null") << R"({"interval":null})" << 6;
        QTest::newRow("absent") << "{}" << 6;
        QTest::newRow("45") << R"({"interval":45})" << 45;
    }
    // Both the returned record and the stored document hold the truncated integer, so 12.7 is
    // stored back as 12.
    void loadInterval()
    {
        QFETCH(QString, doc);
        QFETCH(int, interval);
        MemoryStore store;
        QVERIFY(store.write(kKey, doc));
        const AppSettings s = AppSettings::load(store);
        QCOMPARE(s.interval, interval);
        const ordered_json stored = storedDoc(store);
        QVERIFY(stored["interval"].is_number_integer());
        QCOMPARE(stored["interval"].get<int>(), interval);
    }

    // Only the null PIN is replaced; the other stored fields, including the master PIN, survive.
    void loadPinNullStoresNewPin()
    {
        MemoryStore store;
        QVERIFY(store.write(kKey, QStringLiteral(R"({"mode":"masjid","pin":null,"masterPin":"424242"})")));
        const AppSettings s = AppSettings::load(store);
        QVERIFY(isPin(s.pin));
        QCOMPARE(s.mode, QStringLiteral("masjid"));
        QCOMPARE(s.masterPin, QStringLiteral("424242"));
        // Stored on this same start: the next start keeps it.
        QCOMPARE(qs(storedDoc(store)["pin"].get<std::string>()), s.pin);
        // A fresh load returns the same PIN, which shows it was written back during the first
        // load.
        QCOMPARE(AppSettings::load(store).pin, s.pin);
    }

    // Every field except the PIN is set away from its default, so any field lost on reading shows
    // up in the comparison.
    void loadKeepsStoredRecord()
    {
        AppSettings s;
        s.mode = QStringLiteral("masjid");
        s.autoLocation = false;
        s.manualZone = QStringLiteral("WLY01");
        // The second path holds a non-ASCII digit, to check that non-Latin text survives the
        // store.
        s.images = QStringList{QStringLiteral("/x/1.jpg"), QStringLiteral("/x/٢.jpg")};
        s.folder = QStringLiteral("/x");
        s.interval = 20;
        s.use12h = false;
        s.autostart = false;
        s.role = QStringLiteral("pendua");
        s.masterHost = QStringLiteral("192.168.0.9");
        s.masterPin = QStringLiteral("135790");

        MemoryStore store;
        // A stored document with other spacing and key order is read and rewritten canonically.
        ordered_json reordered = ordered_json::object();
        const ordered_json canon = s.toJson();
        // Reverse insertion order; qsizetype is signed, so the loop ends when i reaches -1.
        for (qsizetype i = kKeys.size() - 1; i >= 0; --i)
            reordered[ss(kKeys[i])] = canon[ss(kKeys[i])];
        // Indented text with two-space steps, so the stored text differs from the canonical form
        // in spacing as well as order.
        QVERIFY(store.write(kKey, qs(reordered.dump(2))));

        const AppSettings loaded = AppSettings::load(store);
        // Equality includes the PIN, so the stored PIN must be kept, not redrawn.
        QVERIFY(loaded == s);
        QCOMPARE(*store.read(kKey), qs(dumpJson(canon)));
    }

    // Texts that are not valid JSON at all, each expected to trigger the not-JSON warning.
    void loadUndecodable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("garbage") << "not json at all";
        // (a plain literal: moc misreads a raw string that ends in an open quote)
        QTest::newRow("truncated") << "{\"mode\":\"masjid\",\"pin\":\"12";
        QTest::newRow("trailing garbage") << R"({"mode":"masjid"} x)";
        QTest::newRow("single quotes") << "{'mode':'masjid'}";
        // 1e400 exceeds the double range; the test expects it to be treated as undecodable text,
        // not as a wrongly typed value.
        QTest::newRow("number overflow") << R"({"interval":1e400})";
    }
    // Each undecodable text must give the defaults with a fresh PIN, written back with the full
    // key set.
    void loadUndecodable()
    {
        QFETCH(QString, text);
        MemoryStore store;
        QVERIFY(store.write(kKey, text));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("stored settings are not JSON")));
        const AppSettings s = AppSettings::load(store);
        checkRecord(s, ordered_json::object());
        const ordered_json stored = storedDoc(store);
        QCOMPARE(keysOf(stored), kKeys);
        JSON_COMPARE(stored, s.toJson());
    }

    // When the write-back fails, load still returns the decoded record and warns with the store's
    // error text.
    void loadSurvivesFailingWrite()
    {
        MemoryStore store;
        QVERIFY(store.write(kKey, QStringLiteral(R"({"mode":"masjid","pin":"246810"})")));
        store.failWrites = true;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot store settings.*disk I/O error")));
        const AppSettings s = AppSettings::load(store);
        QCOMPARE(s.mode, QStringLiteral("masjid"));
        QCOMPARE(s.pin, QStringLiteral("246810"));
        // The stored text is left as it was.
        QCOMPARE(*store.read(kKey), QStringLiteral(R"({"mode":"masjid","pin":"246810"})"));
    }

    // save returns whether the write succeeded and reports the store's error text through the
    // optional out-parameter.
    void saveWritesCanonicalText()
    {
        MemoryStore store;
        AppSettings s;
        s.images = QStringList{QStringLiteral("/a b/c.jpg")};
        QString error;
        QVERIFY(s.save(store, &error));
        // On success the error text stays empty.
        QVERIFY(error.isEmpty());
        QCOMPARE(*store.read(kKey), qs(dumpJson(s.toJson())));
        QCOMPARE(store.writeCount, 1);

        store.failWrites = true;
        QVERIFY(!s.save(store, &error));
        QCOMPARE(error, QStringLiteral("disk I/O error"));
        // The error pointer may be omitted; the failure still shows in the return value.
        QVERIFY(!s.save(store)); // no error text wanted
    }

    // Changes every field of a copy, including element writes to its image list and clearing it,
    // and checks that the original does not move; then the same in reverse.
    void copyIsIndependent()
    {
        AppSettings s;
        s.mode = QStringLiteral("masjid");
        s.manualZone = QStringLiteral("JHR02");
        s.images = QStringList{QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg")};
        s.folder = QStringLiteral("/f");
        s.interval = 11;
        s.masterHost = QStringLiteral("h");
        // A plain copy-constructed snapshot of s; later checks with operator== compare s against
        // it.
        const AppSettings before = s;

        AppSettings c = s.copy();
        QVERIFY(c == s);
        JSON_COMPARE(c.toJson(), s.toJson());

        c.mode = QStringLiteral("rumah");
        c.autoLocation = false;
        c.manualZone.reset();
        c.folder = QStringLiteral("/g");
        c.interval = 3;
        c.use12h = false;
        c.autostart = false;
        c.pin = AppSettings::newPin();
        c.role = QStringLiteral("pendua");
        c.masterHost = QStringLiteral("other");
        c.masterPin = QStringLiteral("1");
        c.images.append(QStringLiteral("/c.jpg"));
        // Writing one element of the copy's list must not show through in the original's list.
        c.images[0] = QStringLiteral("/changed.jpg");
        QVERIFY(s == before);
        QCOMPARE(s.images, (QStringList{QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg")}));
        c.images.clear();
        QCOMPARE(s.images.size(), 2);

        // And the other way round.
        AppSettings d = s.copy();
        // Changes to the original after copying must not reach d.
        s.images.append(QStringLiteral("/z.jpg"));
        s.interval = 99;
        QCOMPARE(d.images.size(), 2);
        QCOMPARE(d.interval, 11);
    }

    void copyOfDefaults()
    {
        const AppSettings s;
        const AppSettings c = s.copy();
        QVERIFY(c == s); // the PIN is copied, not drawn again
        QCOMPARE(c.manualZone, std::nullopt);
        QCOMPARE(c.folder, std::nullopt);
    }

    // 20000 draws checked for format, numeric range, spread and repeats.
    void newPinRangeAndFormat()
    {
        constexpr int kDraws = 20000;
        QSet<QString> seen;
        QSet<QChar> firstDigits;
        int lo = 999999, hi = 0;
        for (int i = 0; i < kDraws; ++i) {
            const QString pin = AppSettings::newPin();
            QVERIFY2(isPin(pin), qPrintable(pin));
            const int n = pin.toInt();
            // Matches isPin numerically: the leading digit is never zero, so the smallest value is
            // 100000.
            QVERIFY(n >= 100000 && n <= 999999);
            lo = std::min(lo, n);
            hi = std::max(hi, n);
            seen.insert(pin);
            firstDigits.insert(pin.front());
        }
        // Spread over the range: every leading digit 1..9, both ends reached
        // closely, few repeats (about 220 expected among 20000 draws).
        QCOMPARE(firstDigits.size(), 9);
        // The chance that no draw falls below 101000 is about (1 - 1/900)^20000, roughly e^-22, so
        // this bound almost never fails on a uniform draw.
        QVERIFY2(lo < 101000, qPrintable(QString::number(lo)));
        QVERIFY2(hi > 998999, qPrintable(QString::number(hi)));
        // Allows up to 999 repeats against about 220 expected, so only a clearly skewed generator
        // fails.
        QVERIFY2(seen.size() > kDraws - 1000, qPrintable(QString::number(seen.size())));
    }

    // Loads from a new SqliteStore in a temporary directory, changes and saves the record, then
    // opens the same directory again and loads.
    void sqliteRoundTrip()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        AppSettings first;
        {
            QString error;
            auto store = SqliteStore::open(dir.path(), &error);
            QVERIFY2(store, qPrintable(error));
            first = AppSettings::load(*store); // first start: defaults stored
            first.mode = QStringLiteral("masjid");
            first.images = QStringList{QStringLiteral("/gambar/مسجد.jpg"), QStringLiteral("/b.jpg")};
            first.folder = QStringLiteral("/gambar");
            first.interval = 42;
            QVERIFY2(first.save(*store, &error), qPrintable(error));
        }
        QString error;
        auto store = SqliteStore::open(dir.path(), &error);
        QVERIFY2(store, qPrintable(error));
        const AppSettings loaded = AppSettings::load(*store);
        // Equality includes the PIN drawn on the first start, so it must come back from the
        // database.
        QVERIFY(loaded == first);
        // The stored document still holds all twelve keys in field order after the round trip.
        QCOMPARE(keysOf(storedDoc(*store)), kKeys);
    }
};

// Runs the tests under a core application with no GUI.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
