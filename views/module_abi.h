/* The C interface between Z80 Corvantis and an external module.

   A module is a shared library named by a manifest file (see the README). It exports
   one function, corvantis_module_create, which makes a new object for a ProgID and
   gets the host table of the simulator's 33 server methods. The simulator then asks
   the object for the ids of the five calls by name (once per object), and calls them
   through invoke with their arguments by reference. A module answers only the names
   it implements: get_id gives -1 for the others, and the simulator skips them.

   Plain C: a module may be written in C, C++ or any language that can export a C
   function. All calls come on the simulator's user-interface thread. */
#ifndef CORVANTIS_MODULE_ABI_H
#define CORVANTIS_MODULE_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CORVANTIS_MODULE_ABI 1
#define CORVANTIS_MODULE_ENTRY "corvantis_module_create"

/* Status returned by invoke. */
#define CORVANTIS_OK 0
#define CORVANTIS_UNKNOWN_METHOD 1
#define CORVANTIS_BAD_ARGUMENTS 2
#define CORVANTIS_FAILED 3

/* Dispatch id of server method k (0..32) is CORVANTIS_SERVER_DISPID_BASE + k. */
#define CORVANTIS_SERVER_DISPID_BASE 0x60030000
#define CORVANTIS_SERVER_METHODS 33

/* The host table: the simulator's server methods. Valid for the object's lifetime.
   Getters return the current value; getmem and getio return -1 out of range; setmem
   and setio do nothing out of range. getinst and getcrystal copy the text into buf
   (at most size bytes, always NUL-terminated when size > 0) and return its length.
   getclockcycles gives the low 32 bits of the T-states since the last reset: it wraps
   past 2147483647, and the difference of two answers, taken modulo 2^32, is right. */
typedef struct corvantis_server {
    uint32_t abi;  /* CORVANTIS_MODULE_ABI */
    uint32_t size; /* sizeof(corvantis_server) as the host knows it */
    void* host;    /* pass as the first argument of every call */

    /* Late binding: the dispatch id of a method name (case-insensitive), or -1. */
    int32_t (*get_id)(void* host, const char* name);
    /* Calls a method by dispatch id with nargs input integers. An integer result goes to
       *result; a text result to buf as above, with its length in *result. */
    int32_t (*invoke)(void* host, int32_t id, const int32_t* args, int32_t nargs, int32_t* result,
                      char* buf, int32_t size);

    /* The 33 methods in dispatch-id order. */
    int32_t (*getmem)(void* host, int32_t address);
    void (*setmem)(void* host, int32_t address, int32_t vl);
    int32_t (*getio)(void* host, int32_t address);
    void (*setio)(void* host, int32_t address, int32_t vl);
    void (*z80nmi)(void* host);
    void (*z80int)(void* host);
    void (*z80reset)(void* host);
    int32_t (*gethalt)(void* host);
    int32_t (*getinst)(void* host, char* buf, int32_t size);
    int32_t (*getcrystal)(void* host, char* buf, int32_t size);
    int32_t (*getclockcycles)(void* host);
    int32_t (*geta)(void* host);
    int32_t (*getf)(void* host);
    int32_t (*getb)(void* host);
    int32_t (*getc)(void* host);
    int32_t (*getd)(void* host);
    int32_t (*gete)(void* host);
    int32_t (*geth)(void* host);
    int32_t (*getl)(void* host);
    int32_t (*getix)(void* host);
    int32_t (*getiy)(void* host);
    int32_t (*getsp)(void* host);
    int32_t (*getpc)(void* host);
    int32_t (*geti)(void* host);
    int32_t (*getr)(void* host);
    int32_t (*geta1)(void* host);
    int32_t (*getf1)(void* host);
    int32_t (*getb1)(void* host);
    int32_t (*getc1)(void* host);
    int32_t (*getd1)(void* host);
    int32_t (*gete1)(void* host);
    int32_t (*geth1)(void* host);
    int32_t (*getl1)(void* host);
} corvantis_server;

typedef struct corvantis_module corvantis_module;

/* What a module object answers. The calls by name are objectinit, objectrefresh,
   readio, writeio and objectterm. readio and writeio get two arguments, args[0] the
   port and args[1] the data, both by reference: readio answers by storing a byte
   0..255 in args[1], or leaves a negative value. The others get none. */
typedef struct corvantis_module_calls {
    uint32_t abi;  /* CORVANTIS_MODULE_ABI */
    uint32_t size; /* sizeof(corvantis_module_calls) */
    /* The id of a call name, or -1 when the object does not implement it. */
    int32_t (*get_id)(corvantis_module* self, const char* name);
    /* Runs a call; returns CORVANTIS_OK or an error status, which the simulator ignores. */
    int32_t (*invoke)(corvantis_module* self, int32_t id, int32_t* args, int32_t nargs);
    /* Frees the object. objectterm has been called before, when it exists. */
    void (*release)(corvantis_module* self);
} corvantis_module_calls;

/* Every object begins with a pointer to its calls. */
struct corvantis_module {
    const corvantis_module_calls* calls;
};

/* The entry point. progid is the ProgID as the library's manifest spells it
   ("ApplicationName.ObjectName"; the user's typing may differ in ASCII case), a key that
   tells which object to make; returns NULL when the library makes none. */
typedef corvantis_module* (*corvantis_module_create_fn)(const char* progid,
                                                        const corvantis_server* server);

#ifdef __cplusplus
}
#endif

#endif
