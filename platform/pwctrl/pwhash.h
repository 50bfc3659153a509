#pragma once
// One-way password hashes (Argon2id with a random salt per hash) and constant-time comparison.
#include <cstddef>

enum { PWHASH_TEXT_SIZE = 128 }; // a hash text and its NUL fit this many bytes

// Hashes the password with a fresh random salt into a text that begins with '$'; 0, or -1 when
// the buffer is too small or hashing failed.
int pwhash_make(const char *password, char out[], int outSize);
// 1 when the password matches a text made by pwhash_make, else 0. A text of any other form (other
// costs, another algorithm) is 0 at once, without hashing.
int pwhash_check(const char *stored, const char *password);
// 1 when the two texts are equal; the time taken depends on their lengths only.
int pwhash_equal_texts(const char *a, const char *b);
// Overwrites a buffer that held a secret, in a way the compiler cannot drop.
void pwhash_wipe(void *buffer, size_t size);
