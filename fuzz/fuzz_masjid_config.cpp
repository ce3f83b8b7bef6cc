// Any stored text must load as a document whose every accessor answers.
#include "kv_store.h"
#include "masjid_config.h"
#include "phase_engine.h"

#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Stores the raw bytes as the document under its own key; the write result is ignored.
    MemoryStore store;
    (void)store.write(QString::fromLatin1(MasjidConfig::kStoreKey),
                      QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    const MasjidConfig c = MasjidConfig::load(store);
    (void)c.version();
    (void)c.name();
    (void)c.locationText();
    (void)c.tabung();
    (void)c.logo();
    (void)c.qr();
    (void)c.azanAudio();
    (void)c.petugas(QStringLiteral("imam"));
    (void)c.iqamah(QStringLiteral("subuh"));
    (void)c.slideSeconds();
    (void)c.accentValue();
    (void)c.beep();
    (void)c.puasaReminder();
    (void)c.jawi();
    (void)c.restEnabled();
    (void)c.slides();
    (void)c.activeSlides();
    (void)c.activeVerses();
    (void)c.activeAnnouncements();
    (void)c.mediaNames();
    // The seven times fall at 05:00, 07:00, … 17:00 (5 + 2i hours) on 8 March 2024.
    DayTimes day;
    const QDateTime base(QDate(2024, 3, 8), QTime(0, 0));
    for (size_t i = 0; i < day.times.size(); ++i)
        day.times[i] = base.addSecs(qint64(5 + 2 * i) * 3600);
    // Eight instants, at every third hour plus 1234 s: 00:20:34, 03:20:34, … 21:20:34.
    for (int h = 0; h < 24; h += 3)
        (void)computePhase(c, day, base.addSecs(h * 3600 + 1234));
    (void)dumpJson(c.data());
    return 0;
}
