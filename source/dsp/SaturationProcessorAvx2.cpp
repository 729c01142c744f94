// The saturation stage's oversampling passes with its ends inside, for x86-64 CPUs with AVX2 and
// FMA: the input filters on the way up, the mode gain and the DC blocker on the way down. This
// file alone is compiled with those flags, and includes no framework headers.

#include "dsp/DCFilterLanes.h"
#include "dsp/HalfBandPasses.h"
#include "dsp/InputFilterLanes.h"

namespace half_band_passes
{
template void upAvx2<InputFilterLanes> (const HalfBandCascades&, const InputFilterLanes&, float*, float*, float*, float*, std::size_t) noexcept;

template void downAvx2<DCFilterLanes::AfterGain<DCFilterLanes::SettledGain>> (const HalfBandCascades&,
                                                                              const DCFilterLanes::AfterGain<DCFilterLanes::SettledGain>&,
                                                                              const float*, const float*, float*, float*, std::size_t) noexcept;

template void downAvx2<DCFilterLanes::AfterGain<DCFilterLanes::GainPerSample>> (const HalfBandCascades&,
                                                                                const DCFilterLanes::AfterGain<DCFilterLanes::GainPerSample>&,
                                                                                const float*, const float*, float*, float*, std::size_t) noexcept;
} // namespace half_band_passes
