#pragma once

/** Which vector instructions the engine's four-lane code is built with: ORK_LANES_SSE2 on
    x86-64, ORK_LANES_NEON on ARM64, neither (the one-lane code) elsewhere or when the build
    defines ORK_SCALAR_ENGINE. Every path gives the same samples, so the one-lane build is the
    check of the vector ones on any machine. */
#if defined (ORK_SCALAR_ENGINE)
 // the one-lane code
#elif defined (__SSE2__) || defined (_M_X64) || defined (_M_AMD64)
 #define ORK_LANES_SSE2 1
#elif defined (__ARM_NEON) || defined (_M_ARM64)
 #define ORK_LANES_NEON 1
#endif
