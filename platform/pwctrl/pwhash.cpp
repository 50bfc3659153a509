#include "platform/pwctrl/pwhash.h"

#include <sodium.h>

#include <cstring>

static_assert(crypto_pwhash_STRBYTES <= PWHASH_TEXT_SIZE, "hash text buffer too small");

namespace {

bool ready()
{
    static const int status = sodium_init();
    return status >= 0;
}

} // namespace

int pwhash_make(const char *password, char out[], int outSize)
{
    if (!ready() || !password || !out || outSize < PWHASH_TEXT_SIZE)
        return -1;
    char text[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(text, password, strlen(password), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return -1;
    memcpy(out, text, sizeof text);
    return 0;
}

int pwhash_check(const char *stored, const char *password)
{
    if (!ready() || !stored || !password || stored[0] != '$' || strlen(stored) >= crypto_pwhash_STRBYTES)
        return 0;
    return crypto_pwhash_str_verify(stored, password, strlen(password)) == 0;
}

int pwhash_equal_texts(const char *a, const char *b)
{
    if (!ready() || !a || !b)
        return 0;
    size_t n = strlen(a);
    if (n != strlen(b))
        return 0;
    return n == 0 || sodium_memcmp(a, b, n) == 0;
}

void pwhash_wipe(void *buffer, size_t size)
{
    if (buffer && size)
        sodium_memzero(buffer, size);
}
