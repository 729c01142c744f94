/* Stereo LV2 plug-ins that load fine and then misbehave while processing: one writes NaN, one
   segfaults, one never returns. */

#include <lv2/core/lv2.h>

#include <math.h>
#include <stdlib.h>
#include <unistd.h>

/* The values are the port indices the host passes to connectPort; portCount, coming last, sizes
   the array. */
enum { inputLeft, inputRight, outputLeft, outputRight, portCount };

typedef struct
{
    float* ports[portCount];
} Broken;

static LV2_Handle instantiate (const LV2_Descriptor* descriptor, double rate, const char* bundle,
                               const LV2_Feature* const* features)
{
    (void) descriptor;
    (void) rate;
    (void) bundle;
    (void) features;
    /* Zeroed memory leaves every port null until the host connects it. A failed allocation returns
       NULL, which tells the host that there is no instance. */
    return calloc (1, sizeof (Broken));
}

static void connectPort (LV2_Handle instance, uint32_t port, void* data)
{
    if (port < portCount)
        ((Broken*) instance)->ports[port] = (float*) data;
}

static void runNaN (LV2_Handle instance, uint32_t samples)
{
    Broken* broken = (Broken*) instance;

    /* The inputs are never read, so the output is NaN whatever is played in. */
    for (uint32_t i = 0; i < samples; ++i)
        broken->ports[outputLeft][i] = broken->ports[outputRight][i] = NAN;
}

static void runSegfault (LV2_Handle instance, uint32_t samples)
{
    (void) instance;
    (void) samples;
    /* volatile keeps the compiler from dropping the store, which must really happen to raise the
       signal. */
    volatile float* nowhere = NULL;
    *nowhere = 1.0f;
}

static void runHang (LV2_Handle instance, uint32_t samples)
{
    (void) instance;
    (void) samples;

    /* pause() returns after a handled signal, so the loop waits again, without using the processor
       meanwhile. */
    for (;;)
        pause();
}

static void cleanup (LV2_Handle instance)
{
    free (instance);
}

static const LV2_Descriptor descriptors[] = {
    { "urn:velmor-test:nan", instantiate, connectPort, NULL, runNaN, NULL, cleanup, NULL },
    { "urn:velmor-test:segfault-in-run", instantiate, connectPort, NULL, runSegfault, NULL, cleanup, NULL },
    { "urn:velmor-test:hang-in-run", instantiate, connectPort, NULL, runHang, NULL, cleanup, NULL },
};

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    /* Indices 0 to 2 give a descriptor; NULL from 3 on ends the host's enumeration. */
    return index < sizeof (descriptors) / sizeof (descriptors[0]) ? &descriptors[index] : NULL;
}
