#pragma once

// For a function that sits inside a loop's long chain of dependent operations, or holds a loop
// whose states must stay in registers, and must be inlined there: compilers otherwise decline
// for the larger ones that are called twice.
#if defined(__GNUC__)
 #define VELMOR_VECTOR_INLINE inline __attribute__ ((always_inline))
#elif defined(_MSC_VER)
 #define VELMOR_VECTOR_INLINE __forceinline
#else
 #define VELMOR_VECTOR_INLINE inline
#endif

/** Keeps a loop-carried value in a register where it stands. Nothing in xsimd can say this; an
    empty statement that reads and writes the value in a vector register does, on x86 with GCC
    and Clang. Where a loop holds more values than there are registers, GCC 12 may otherwise keep
    a recursion's state on the stack, which puts a store and a load in its chain every sample. */
template <typename Batch>
VELMOR_VECTOR_INLINE void keepInRegister (Batch& value) noexcept
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm ("" : "+x" (value.data));
#else
    (void) value;
#endif
}
