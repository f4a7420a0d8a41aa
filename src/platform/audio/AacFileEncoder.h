#pragma once

#include "base/framework/VellisError.h"

#include <QString>

namespace vellis {

VELLIS_DECLARE_ERROR(AacEncodeError, VellisError);

// Encodes a headerless 16-bit little-endian PCM file (interleaved when `channels` > 1) as AAC in
// an MPEG-4 audio file (".m4a"), streaming it in small blocks. The audio is written to a working
// file beside `outPath` and moved into place only when complete, so a failure (AacEncodeError)
// leaves no file behind and an older file at `outPath` untouched, as does a media module (which
// carries the encoder, loaded on first use) that is missing or unusable. Blocks its thread.
void encodePcmFileToAac(const QString& pcmPath, const QString& outPath, int sampleRate, int channels);

}  // namespace vellis
