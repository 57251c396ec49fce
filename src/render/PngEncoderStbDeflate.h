#pragma once
// The deflate stream of the stb PNG encoder's rows (PngEncoderStb.cpp): node's zlib when the
// WebAssembly program runs under node, else stb_image_write's own compressor.

namespace rada {

// A zlib stream of `size` bytes at `data`, in memory from malloc (stb_image_write frees it), its
// length in `outSize`; null when memory ran out. `quality`: stb's level, 5 or more.
unsigned char* DeflatePngRows(unsigned char* data, int size, int* outSize, int quality);

// stb_image_write's own compressor alone, as DeflatePngRows falls back to.
unsigned char* DeflateWithStb(unsigned char* data, int size, int* outSize, int quality);

}  // namespace rada
