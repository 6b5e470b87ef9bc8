// Lifetime allocator and tracked heap allocation.
//
// All long-lived memory comes from numbered lifetimes: pieces are cut from
// chunks, never freed one by one, and go back only with the whole lifetime.
#pragma once
#include <cstddef>
#include <cstdint>

// The twelve fixed lifetimes; user lifetimes start at 12.
enum {
  LT_UNDEFINED = 0,
  LT_COMPILATION = 1,
  LT_FE = 2,
  LT_ASTI = 3,
  LT_ASTI_A = 4,
  LT_ASTI_S = 5,
  LT_ASTI_T = 6,
  LT_ASTI_I = 7,
  LT_IVALBASA = 8,
  LT_DDLOC = 9,
  LT_BE = 10,
  LT_MSG = 11,
  LT_FIRST_USER = 12
};

void qrlStorInit(const char* file, int line);
int32_t qrlCreateLifetime(uint32_t chunk_size, const char* file, int line);
void* qrlalloc(uint32_t size, int32_t lt, const char* file, int line, const char* type);
void* qrlcalloc(uint32_t size, int32_t lt, const char* file, int line, const char* type);
void* qrlrealloc(void* old, uint32_t size, int32_t lt, const char* file, int line,
                 const char* type);
void qrlfree(void* piece, const char* file, int line);
void qrlfreeLifetime(int32_t lt, int nested, const char* file, int line);
void qrlResetLifetime(int32_t lt, const char* file, int line);

// Name of a lifetime ("compilation", "user_3", ...); for traces and tests.
const char* qrlLifetimeName(int32_t lt);

// Convenience forms that pass the caller's file and line.
#define QRL_ALLOC(size, lt, type) qrlalloc((size), (lt), __FILE__, __LINE__, (type))
#define QRL_CALLOC(size, lt, type) qrlcalloc((size), (lt), __FILE__, __LINE__, (type))
#define QRL_REALLOC(p, size, lt, type) qrlrealloc((p), (size), (lt), __FILE__, __LINE__, (type))
#define QRL_FREE(p) qrlfree((p), __FILE__, __LINE__)

// Tracked heap allocation: standard allocator wrappers that stop the
// compiler when memory runs out and, under the memory-tracing options,
// keep a table of live blocks.
void* ckmalloc(int32_t size, const char* file, int line);
void* ckcalloc(int32_t count, int32_t elsize, const char* file, int line);
void* ckrealloc(void* block, int32_t size, const char* file, int line);
void ckfree(void* block, const char* file, int line);
void ck_trace_add(void* block, int32_t size);
int ck_trace_remove(void* block, int32_t* size);

// Tracing switches, copied from the working options when a unit's HIL com
// area is set up; 0 before the first unit.
extern int32_t ck_trace_pv;       // asti_pv
extern int32_t ck_trace_mem;      // asti_mem
extern int32_t ck_trace_storage;  // asti_storage
extern int32_t qrl_pvsafe;        // asti_pvsafe

// The traces name the calling file without its directories.
#define CK_MALLOC(size) ckmalloc((size), __FILE_NAME__, __LINE__)
#define CK_CALLOC(n, size) ckcalloc((n), (size), __FILE_NAME__, __LINE__)
#define CK_REALLOC(p, size) ckrealloc((p), (size), __FILE_NAME__, __LINE__)
#define CK_FREE(p) ckfree((p), __FILE_NAME__, __LINE__)
