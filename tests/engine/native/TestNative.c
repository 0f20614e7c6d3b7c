/* A library for native-call tests: Upper returns its text upper-cased in memory the
   library owns; Delete frees it. Built a second time without Delete (and with a static buffer). */
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#ifdef WITHOUT_DELETE
/* Nothing can free a returned text here, so it lives in the library. */
static char buffer[256];
static char* allocate(size_t size) { return size <= sizeof buffer ? buffer : NULL; }
#else
static char* allocate(size_t size) { return malloc(size); }
#endif

const char* Upper(const char* text) {
  size_t length = strlen(text);
  char* copy = allocate(length + 1);
  if (!copy) return NULL;
  for (size_t i = 0; i <= length; ++i) copy[i] = (char)toupper((unsigned char)text[i]);
  return copy;
}

const char* Nothing(const char* text) {
  (void)text;
  return NULL;
}

#ifndef WITHOUT_DELETE
void Delete(const char* text) { free((void*)text); }
#endif
