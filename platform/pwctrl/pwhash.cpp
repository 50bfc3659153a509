#include "platform/pwctrl/pwhash.h"

#include <sodium.h>

#include <cstdio>
#include <cstring>

static_assert(crypto_pwhash_STRBYTES <= PWHASH_TEXT_SIZE, "hash text buffer too small");

namespace {

bool ready()
{
    static const int status = sodium_init();
    return status >= 0;
}

// Only the form pwhash_make writes: its algorithm, version and costs, a 16-byte salt and a
// 32-byte hash. Anything else may have been edited to make each check cost minutes, so it is
// refused before any work is done on it.
bool made_here(const char *stored)
{
    char prefix[64];  // v=19: the one version of the algorithm that the library writes
    snprintf(prefix, sizeof prefix, "%sv=19$m=%zu,t=%llu,p=1$", crypto_pwhash_argon2id_STRPREFIX,
             static_cast<size_t>(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024),
             static_cast<unsigned long long>(crypto_pwhash_OPSLIMIT_INTERACTIVE));
    const size_t prefixLength = strlen(prefix), saltLength = 22, hashLength = 43;  // unpadded base64
    if (strncmp(stored, prefix, prefixLength) != 0 || strlen(stored) != prefixLength + saltLength + 1 + hashLength)
        return false;
    const char *salt = stored + prefixLength;
    const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    return strspn(salt, alphabet) == saltLength && salt[saltLength] == '$' &&
           strspn(salt + saltLength + 1, alphabet) == hashLength &&
           crypto_pwhash_str_needs_rehash(stored, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) == 0;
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
    if (!ready() || !stored || !password || !made_here(stored))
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
