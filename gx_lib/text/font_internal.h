// The font list, the text-colour packing and the atlas's OpenGL callbacks: what the toolkit's
// fonts and widgets share and no host sees (not exported).
#pragma once

#include "gx_font.h"

// Path and stash name of a FONT_LIST index, or null for an index outside the list.
const char* FontListPath(int index);
const char* FontListName(int index);

// Text colour R | G<<8 | B<<16 | A<<24 (bytes R, G, B, A in memory). From integers each channel
// is the value's low 8 bits; from a Color each component is truncated toward zero and reduced
// to its low 8 bits (values beyond the int range keep the low 8 bits of their integer part, NaN
// gives 0).
unsigned int PackTextColor(int r, int g, int b, int a);
unsigned int PackTextColor(const Color& c);

// The atlas's OpenGL callbacks and the context made with them (2048 x 2048, bottom-left origin).
TextStash* CreateGlTextStash();
