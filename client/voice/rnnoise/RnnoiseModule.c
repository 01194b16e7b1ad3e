#include "RnnoiseModule.h"

#include "RnnoiseKernels.h"
#include "rnnoise_wasm.h"
#include "wasm-rt-impl.h"

#include <pthread.h>
#include <stdlib.h>
#include <string.h>

/* The module's imports, named by emscripten's minified export table:
 * a.a is emscripten_resize_heap, a.b is emscripten_memcpy_big. */
struct Z_a_instance_t {
    Z_rnnoise_instance_t* module;
};

struct ParlevoRnnoise {
    Z_rnnoise_instance_t module;
    struct Z_a_instance_t imports;
    u32 state;
    u32 frame;
};

/* The wasm2c runtime keeps its trap target and call depth in globals, so
 * calls into any instance are serialised. Uncontended in the product, where
 * one thread owns the only instance. */
static pthread_mutex_t runtime_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_once_t runtime_once = PTHREAD_ONCE_INIT;

static void init_runtime(void) {
    wasm_rt_init();
    Z_rnnoise_init_module();
}

u32 Z_aZ_a(struct Z_a_instance_t* imports, u32 requested) {
    wasm_rt_memory_t* memory = Z_rnnoiseZ_c(imports->module);
    const u64 page = 65536;
    const u64 have = (u64)memory->pages * page;
    if (requested <= have) {
        return 1;
    }
    const u64 pages = (requested - have + page - 1) / page;
    return wasm_rt_grow_memory(memory, (u32)pages) == (u32)-1 ? 0 : 1;
}

void Z_aZ_b(struct Z_a_instance_t* imports, u32 dest, u32 src, u32 count) {
    wasm_rt_memory_t* memory = Z_rnnoiseZ_c(imports->module);
    if ((u64)dest + count > memory->size || (u64)src + count > memory->size) {
        wasm_rt_trap(WASM_RT_TRAP_OOB);
    }
    memmove(memory->data + dest, memory->data + src, count);
}

ParlevoRnnoise* parlevo_rnnoise_create(void) {
    pthread_once(&runtime_once, init_runtime);
    ParlevoRnnoise* rnnoise = calloc(1, sizeof(ParlevoRnnoise));
    if (!rnnoise) {
        return NULL;
    }
    rnnoise->imports.module = &rnnoise->module;
    pthread_mutex_lock(&runtime_lock);
    /* Read again after a trap unwinds back to the setjmp. */
    volatile int instantiated = 0;
    volatile int ok = 0;
    if (wasm_rt_impl_try() == 0) {
        Z_rnnoise_instantiate(&rnnoise->module, &rnnoise->imports);
        instantiated = 1;
        Z_rnnoiseZ_d(&rnnoise->module);
        rnnoise->state = Z_rnnoiseZ_f(&rnnoise->module, 0);
        rnnoise->frame =
            Z_rnnoiseZ_g(&rnnoise->module, PARLEVO_RNNOISE_FRAME_SIZE * (u32)sizeof(float));
        ok = rnnoise->state != 0 && rnnoise->frame != 0;
    }
    if (!ok && instantiated) {
        Z_rnnoise_free(&rnnoise->module);
    }
    pthread_mutex_unlock(&runtime_lock);
    if (!ok) {
        free(rnnoise);
        return NULL;
    }
    return rnnoise;
}

int parlevo_rnnoise_process(ParlevoRnnoise* rnnoise, float* frame) {
    const size_t bytes = PARLEVO_RNNOISE_FRAME_SIZE * sizeof(float);
    pthread_mutex_lock(&runtime_lock);
    u8* memory = Z_rnnoiseZ_c(&rnnoise->module)->data;
    memcpy(memory + rnnoise->frame, frame, bytes);
    int trap = wasm_rt_impl_try();
    if (trap == 0) {
        /* In place is safe: the frame is analysed before the output is
         * written. The voice-activity value is not used. */
        (void)Z_rnnoiseZ_j(&rnnoise->module, rnnoise->state, rnnoise->frame, rnnoise->frame);
        memory = Z_rnnoiseZ_c(&rnnoise->module)->data;
        memcpy(frame, memory + rnnoise->frame, bytes);
    }
    pthread_mutex_unlock(&runtime_lock);
    return trap;
}

void parlevo_rnnoise_use_translated_kernels(int translated) {
    pthread_mutex_lock(&runtime_lock);
    parlevo_rnnoise_translated_kernels = translated;
    pthread_mutex_unlock(&runtime_lock);
}

void parlevo_rnnoise_destroy(ParlevoRnnoise* rnnoise) {
    if (!rnnoise) {
        return;
    }
    pthread_mutex_lock(&runtime_lock);
    if (wasm_rt_impl_try() == 0) {
        Z_rnnoiseZ_h(&rnnoise->module, rnnoise->state);
        Z_rnnoiseZ_i(&rnnoise->module, rnnoise->frame);
    }
    Z_rnnoise_free(&rnnoise->module);
    pthread_mutex_unlock(&runtime_lock);
    free(rnnoise);
}
