/* A library that calls itself ONNX Runtime but knows no function table the voice can use, as an
   old runtime would answer. */
#include <stddef.h>
#include <stdint.h>

struct api_base {
  const void* (*get_api)(uint32_t version);
  const char* (*get_version_string)(void);
};

static const void* get_api(uint32_t version) {
  (void)version;
  return NULL;
}

static const char* get_version_string(void) { return "1.12.0"; }

static const struct api_base base = {get_api, get_version_string};

/* Built a second time without its entry point, as any other library would be. */
#ifndef WITHOUT_ENTRY
const struct api_base* OrtGetApiBase(void) { return &base; }
#else
const struct api_base* some_other_entry(void) { return &base; }
#endif
