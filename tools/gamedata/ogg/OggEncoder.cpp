/*
 * Encodes sound into an Ogg Vorbis stream held in memory, at a variable bit rate. The fill
 * callback writes each chunk straight into the encoder's own buffer; the analysed blocks become
 * packets, the packets gather into pages, and the pages are appended to one byte vector. The
 * header packets have to enter the stream before any sound, and a write of zero frames has to
 * follow the last chunk.
 */
#include "gamedata/ogg/OggEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace gamedata {

namespace {

void Append(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> EncodeOgg(const OggSettings& settings, int64_t frames, const OggFill& fill) {
    vorbis_info info;
    vorbis_info_init(&info);
    // A block below 1 would keep the chunk loop from advancing, so it is refused here along with
    // what the encoder rejects.
    if (settings.channels < 1 || settings.block < 1 ||
        vorbis_encode_init_vbr(&info, settings.channels, settings.rate, settings.quality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("the Ogg Vorbis encoder takes no sound of " + std::to_string(settings.channels) +
                                 " channels at " + std::to_string(settings.rate) + " Hz");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, settings.serial);

    std::vector<uint8_t> out;
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // The headers end a page of their own, as decoders expect.
    while (ogg_stream_flush(&stream, &page)) Append(out, page);

    // Hands the analysed blocks to the stream as packets and keeps the pages that fill up.
    auto drain = [&] {
        // One chunk may give no block or several, since the encoder cuts blocks by its own sizes,
        // not by settings.block.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) Append(out, page);
            }
        }
    };
    // With 10000 frames and a block of 4096 the chunks are 4096, 4096 and 1808 frames.
    for (int64_t at = 0; at < frames; at += settings.block) {
        const int64_t count = std::min(frames - at, int64_t(settings.block));
        fill(vorbis_analysis_buffer(&dsp, int(count)), at, count);
        vorbis_analysis_wrote(&dsp, int(count));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);  // the end of the stream
    drain();
    while (ogg_stream_flush(&stream, &page)) Append(out, page);

    // Torn down in reverse: the block refers to dsp and dsp to info, so info goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int32_t rate) {
    // Chip music is simple enough to sound clean at a low quality setting, which keeps the loops small.
    OggSettings settings;
    settings.rate = rate;
    return EncodeOgg(settings, int64_t(samples.size()), [&samples](float** buffer, int64_t at, int64_t count) {
        // Maps -32768 to -1.0 and 32767 to just under 1.0.
        for (int64_t i = 0; i < count; ++i) buffer[0][i] = float(samples[size_t(at + i)]) / 32768.0f;
    });
}

}  // namespace gamedata
