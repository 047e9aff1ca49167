// The machine-readable-zone strip made ready for the LSTM model when a plain pass misread it: the
// skew of a hand-held photo taken out, and the characters brought to the height the model reads
// best, stretched sideways so that runs of fillers stay apart.
//
// Measured on synthetic OCR-B pages: characters about 18 pixels high and 1.4 times as wide as
// printed read best; the grey image read far better than an Otsu or Sauvola black-and-white one,
// so thresholding serves only to find the skew and the character height.
//
// Ownership: returns a new image owned by the caller; the input is only read.
// Threads: pure function, safe to call concurrently.
#pragma once

#include "documents/photo_image.h"

namespace korvane::documents {

struct PreparedMrzStrip {
  PixPtr image;              // 8 bpp grey, white border around; null when unusable
  double skew_degrees = 0;   // the rotation taken out
  int character_height = 0;  // median height of the character-sized marks before scaling
};

struct MrzReadingSize {
  double character_height = 18;  // pixels, capitals
  double width_stretch = 1.4;
};

// Null image when the strip holds nothing that looks like a line of characters.
PreparedMrzStrip prepareMrzStrip(const Pix* strip, MrzReadingSize size = {});

}  // namespace korvane::documents
