// Any stored text must load as a settings record (defaults when damaged).
#include "kv_store.h"
#include "settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemoryStore store;
    (void)store.write(QString::fromLatin1(AppSettings::kStoreKey),
                      QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    const AppSettings s = AppSettings::load(store);
    const AppSettings again = AppSettings::fromJson(s.toJson());
    if (!(again == s))
        __builtin_trap(); // a stored record must read back as itself
    return 0;
}
