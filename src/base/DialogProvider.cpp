/*
 * Keeps the installed DialogProvider in one atomic pointer, swapped and read without locks.
 */
#include "base/DialogProvider.h"

#include <atomic>

namespace {
std::atomic<DialogProvider*> g_provider{nullptr};
}

DialogProvider* setDialogProvider(DialogProvider* provider)
{
    return g_provider.exchange(provider);
}

DialogProvider* dialogProvider()
{
    return g_provider.load();
}
