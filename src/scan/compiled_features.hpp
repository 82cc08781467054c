// The processor features that the compiler may use in the including file, as its flags enable
// them: a scan path's file checks them against what the path requires of the processor.
#pragma once

#include "scan/processor_features.hpp"

// Flags that enable a feature the program never checks for would let the compiler emit
// instructions that no check guards.
#if defined(__BMI2__) || defined(__LZCNT__) || defined(__AVX512VL__) || defined(__AVX512DQ__) ||  \
    defined(__AVX512CD__) || defined(__AVX512VBMI__) || defined(__AVX512VNNI__) ||                \
    defined(__AVX512BITALG__) || defined(__AVX512VPOPCNTDQ__) || defined(__AVX512IFMA__) ||       \
    defined(__AVX512BF16__) || defined(__AVX512FP16__) || defined(__ABM__) || defined(__TBM__) || \
    defined(__SSE4A__) || defined(__FMA4__) || defined(__XOP__) || defined(__ADX__) ||            \
    defined(__SHA__) || defined(__AES__) || defined(__PCLMUL__) || defined(__GFNI__) ||           \
    defined(__VAES__) || defined(__VPCLMULQDQ__) || defined(__MOVBE__) || defined(__RDRND__)
#error "built with a processor feature that no run-time check covers"
#endif

namespace {

inline constexpr FeatureSet kCompiledFeatures = FeatureSet::fromBits(0)
#if defined(__MMX__)
                                                | Feature::kMmx
#endif
#if defined(__SSE__)
                                                | Feature::kSse
#endif
#if defined(__SSE2__)
                                                | Feature::kSse2
#endif
#if defined(__SSE3__)
                                                | Feature::kSse3
#endif
#if defined(__SSSE3__)
                                                | Feature::kSsse3
#endif
#if defined(__SSE4_1__)
                                                | Feature::kSse41
#endif
#if defined(__SSE4_2__)
                                                | Feature::kSse42
#endif
#if defined(__POPCNT__)
                                                | Feature::kPopcnt
#endif
#if defined(__XSAVE__)
                                                | Feature::kXsave
#endif
#if defined(__AVX__)
                                                | Feature::kAvx
#endif
#if defined(__AVX2__)
                                                | Feature::kAvx2
#endif
#if defined(__BMI__)
                                                | Feature::kBmi1
#endif
#if defined(__AVX512F__)
                                                | Feature::kAvx512f
#endif
#if defined(__AVX512BW__)
                                                | Feature::kAvx512bw
#endif
#if defined(__AVX512VBMI2__)
                                                | Feature::kAvx512vbmi2
#endif
#if defined(__FMA__)
                                                | Feature::kFma
#endif
#if defined(__F16C__)
                                                | Feature::kF16c
#endif
    ;

}  // namespace
