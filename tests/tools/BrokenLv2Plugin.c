/* Stereo LV2 plug-ins that load fine and then misbehave while processing: one writes NaN, one
   segfaults, one never returns; and two start processes of their own that never end (their
   ids appended to the file named by VELMOR_BROKEN_PIDS), one of them segfaulting after. */

#include <lv2/core/lv2.h>

#include <fcntl.h>
#include <math.h>
#include <stdio.h>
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

static void notePid (pid_t pid)
{
    const char* path = getenv ("VELMOR_BROKEN_PIDS");
    FILE* file = path != NULL ? fopen (path, "a") : NULL;

    if (file != NULL)
    {
        fprintf (file, "%d\n", (int) pid);
        fclose (file);
    }
}

/* Away from the output of whoever runs the benchmark, which would otherwise wait for them. */
static void leaveTheOutput (void)
{
    const int nowhere = open ("/dev/null", O_WRONLY);
    dup2 (nowhere, STDOUT_FILENO);
    dup2 (nowhere, STDERR_FILENO);
    close (nowhere);
}

/* A child that waits for ever, holding every other descriptor the worker has (its answers to
   the host among them); and, through a second fork, a grandchild in a session of its own,
   whose parent ends at once. */
static void startProcesses (void)
{
    const pid_t child = fork();

    if (child == 0)
    {
        leaveTheOutput();

        for (;;)
            pause();
    }

    notePid (child);

    int ready[2];

    if (pipe (ready) != 0)
        return;

    const pid_t middle = fork();

    if (middle == 0)
    {
        setsid();
        const pid_t grandchild = fork();

        if (grandchild == 0)
        {
            close (ready[0]);
            close (ready[1]);
            leaveTheOutput();

            for (;;)
                pause();
        }

        (void) write (ready[1], &grandchild, sizeof (grandchild));
        _exit (0);
    }

    pid_t grandchild = 0;
    close (ready[1]);

    if (read (ready[0], &grandchild, sizeof (grandchild)) == (ssize_t) sizeof (grandchild))
        notePid (grandchild);

    close (ready[0]);
}

static int started = 0;

static void runStartingProcesses (LV2_Handle instance, uint32_t samples)
{
    Broken* broken = (Broken*) instance;

    if (! started)
    {
        started = 1;
        startProcesses();
    }

    for (uint32_t i = 0; i < samples; ++i)
        broken->ports[outputLeft][i] = broken->ports[outputRight][i] = 0.0f;
}

static void runStartingAProcessThenSegfault (LV2_Handle instance, uint32_t samples)
{
    startProcesses();
    runSegfault (instance, samples);
}

static void cleanup (LV2_Handle instance)
{
    free (instance);
}

static const LV2_Descriptor descriptors[] = {
    { "urn:velmor-test:nan", instantiate, connectPort, NULL, runNaN, NULL, cleanup, NULL },
    { "urn:velmor-test:segfault-in-run", instantiate, connectPort, NULL, runSegfault, NULL, cleanup, NULL },
    { "urn:velmor-test:hang-in-run", instantiate, connectPort, NULL, runHang, NULL, cleanup, NULL },
    { "urn:velmor-test:processes-in-run", instantiate, connectPort, NULL, runStartingProcesses, NULL, cleanup, NULL },
    { "urn:velmor-test:process-then-segfault-in-run", instantiate, connectPort, NULL, runStartingAProcessThenSegfault, NULL, cleanup, NULL },
};

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    /* Indices 0 to 2 give a descriptor; NULL from 3 on ends the host's enumeration. */
    return index < sizeof (descriptors) / sizeof (descriptors[0]) ? &descriptors[index] : NULL;
}
