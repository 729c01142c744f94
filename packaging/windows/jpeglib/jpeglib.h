// Stands before libjpeg's own jpeglib.h in a MinGW build against an installed libjpeg. The
// framework includes jpeglib.h inside a namespace of its own and then names that namespace's
// "boolean", which libjpeg's headers leave out once the Windows headers have defined the global
// one (unsigned char, as libjpeg's Windows configuration has it). The same type is declared here,
// in the namespace the framework includes this file in.
typedef unsigned char boolean;
#include_next <jpeglib.h>
