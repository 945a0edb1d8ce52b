#include "support/PngRowEncoder.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// PNG's filter type of the rows.
constexpr uint8_t paethFilter = 4;

void PutBigEndian(uint8_t* to, uint32_t value)
{
    to[0] = static_cast<uint8_t>(value >> 24);
    to[1] = static_cast<uint8_t>(value >> 16);
    to[2] = static_cast<uint8_t>(value >> 8);
    to[3] = static_cast<uint8_t>(value);
}

// The Paeth predictor of PNG: of left, above and upper left, the one nearest to
// left + above - upper left, ties in that order.
inline uint8_t Paeth(int left, int above, int upperLeft)
{
    const int toLeft = std::abs(above - upperLeft);
    const int toAbove = std::abs(left - upperLeft);
    const int toUpperLeft = std::abs(left + above - 2 * upperLeft);
    if (toLeft <= toAbove && toLeft <= toUpperLeft)
        return static_cast<uint8_t>(left);
    return static_cast<uint8_t>(toAbove <= toUpperLeft ? above : upperLeft);
}

// One row filtered into `to`: the filter type, then each byte less its prediction. A
// null `above` is the row above the first, all zero.
void FilterRow(const uint8_t* row, const uint8_t* above, size_t length, uint8_t* to)
{
    *to++ = paethFilter;
    if (!above) {
        // Above and upper left are zero: Paeth predicts the left byte.
        for (size_t i = 0; i < length; ++i)
            to[i] = static_cast<uint8_t>(row[i] - (i >= 4 ? row[i - 4] : 0));
        return;
    }
    for (size_t i = 0; i < 4 && i < length; ++i)
        to[i] = static_cast<uint8_t>(row[i] - above[i]);
    size_t i = 4;
#if defined(__SSE2__)
    // Eight bytes at a time in 16-bit lanes: the predictor is the one of left, above and
    // upper left whose distance is the smallest, the first of them on a tie.
    const __m128i zero = _mm_setzero_si128();
    auto load = [&zero](const uint8_t* from) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)), zero);
    };
    auto magnitude = [](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); };
    for (; i + 8 <= length; i += 8) {
        const __m128i left = load(row + i - 4), over = load(above + i), upperLeft = load(above + i - 4);
        const __m128i fromAbove = _mm_sub_epi16(over, upperLeft), fromLeft = _mm_sub_epi16(left, upperLeft);
        const __m128i toLeft = magnitude(fromAbove), toAbove = magnitude(fromLeft);
        const __m128i toUpperLeft = magnitude(_mm_add_epi16(fromAbove, fromLeft));
        const __m128i least = _mm_min_epi16(toLeft, _mm_min_epi16(toAbove, toUpperLeft));
        const __m128i pickLeft = _mm_cmpeq_epi16(toLeft, least);
        const __m128i pickAbove = _mm_andnot_si128(pickLeft, _mm_cmpeq_epi16(toAbove, least));
        const __m128i pickUpperLeft = _mm_andnot_si128(_mm_or_si128(pickLeft, pickAbove), _mm_set1_epi16(-1));
        const __m128i prediction =
            _mm_or_si128(_mm_or_si128(_mm_and_si128(pickLeft, left), _mm_and_si128(pickAbove, over)),
                         _mm_and_si128(pickUpperLeft, upperLeft));
        const __m128i residue = _mm_sub_epi16(load(row + i), prediction);
        // The low byte of each lane, as PNG's arithmetic is modulo 256.
        const __m128i bytes = _mm_packus_epi16(_mm_and_si128(residue, _mm_set1_epi16(0xFF)), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + i), bytes);
    }
#endif
    for (; i < length; ++i)
        to[i] = static_cast<uint8_t>(row[i] - Paeth(row[i - 4], above[i], above[i - 4]));
}

} // namespace

struct PngRowEncoder::Band {
    // The band's rows, and the row above its first (empty for the picture's first band).
    std::vector<uint8_t> rows;
    std::vector<uint8_t> above;
    uint32_t count = 0;
    bool first = false;
    bool last = false;
    // The zlib stream's part: the header for the first band, the deflated rows, ending
    // with a sync flush or, for the last band, the end of the stream.
    std::vector<uint8_t> deflated;
    uLong adler = 1;
    size_t filteredLength = 0;
    bool done = false;
    bool failed = false;

    void Encode(size_t rowBytes)
    {
        std::vector<uint8_t> filtered((rowBytes + 1) * count);
        for (uint32_t y = 0; y < count; ++y) {
            const uint8_t* row = rows.data() + rowBytes * y;
            const uint8_t* over = y > 0 ? row - rowBytes : above.empty() ? nullptr : above.data();
            FilterRow(row, over, rowBytes, filtered.data() + (rowBytes + 1) * y);
        }
        std::vector<uint8_t>().swap(rows);
        filteredLength = filtered.size();
        adler = adler32_z(1, filtered.data(), filtered.size());
        z_stream stream = {};
        // Raw deflate: the zlib header and checksum are the whole picture's.
        if (deflateInit2(&stream, deflateLevel, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) {
            failed = true;
            return;
        }
        const size_t header = first ? 2 : 0;
        // A sync flush adds an empty stored block of five bytes at most.
        deflated.resize(header + deflateBound(&stream, static_cast<uLong>(filtered.size())) + 16);
        if (first) {
            // Deflate with a 32 KiB window; the level field says "fastest", and the
            // check bits make the header a multiple of 31.
            deflated[0] = 0x78;
            deflated[1] = 0x01;
        }
        stream.next_in = filtered.data();
        stream.avail_in = static_cast<uInt>(filtered.size());
        stream.next_out = deflated.data() + header;
        stream.avail_out = static_cast<uInt>(deflated.size() - header);
        const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        failed = last ? result != Z_STREAM_END : result != Z_OK || stream.avail_in != 0;
        deflated.resize(header + stream.total_out);
        deflateEnd(&stream);
    }
};

struct PngRowEncoder::State {
    std::FILE* out = nullptr;
    std::vector<uint8_t> memory;
    bool writeFailed = false;
    size_t rowBytes = 0;
    uint32_t rowsLeft = 0;
    uint32_t bandRows = 1;
    size_t bandsInFlight = 1;
    // Rows gathered for the next band, and the last row handed on before them.
    std::vector<uint8_t> gathered;
    uint32_t gatheredRows = 0;
    std::vector<uint8_t> lastRow;
    bool firstBand = true;
    uLong adler = 1;

    std::mutex mutex;
    std::condition_variable workReady;
    std::condition_variable bandDone;
    // Bands in the order of the file, not yet written; the workers take them in order.
    std::deque<std::shared_ptr<Band>> bands;
    std::deque<std::shared_ptr<Band>> waiting;
    bool stopping = false;
    std::vector<std::thread> workers;

    void Work()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            workReady.wait(lock, [this] { return stopping || !waiting.empty(); });
            if (stopping)
                return;
            std::shared_ptr<Band> band = std::move(waiting.front());
            waiting.pop_front();
            lock.unlock();
            band->Encode(rowBytes);
            lock.lock();
            band->done = true;
            bandDone.notify_all();
        }
    }
};

PngRowEncoder::PngRowEncoder() = default;

PngRowEncoder::~PngRowEncoder()
{
    StopWorkers();
}

void PngRowEncoder::StopWorkers()
{
    if (!state)
        return;
    {
        std::lock_guard lock(state->mutex);
        state->stopping = true;
    }
    state->workReady.notify_all();
    for (std::thread& worker : state->workers)
        worker.join();
    state->workers.clear();
}

bool PngRowEncoder::ValidText(const std::string& keyword, const std::string& text)
{
    if (keyword.empty() || keyword.size() > 79 || keyword.front() == ' ' || keyword.back() == ' ' ||
        text.find('\0') != std::string::npos)
        return false;
    for (size_t i = 0; i < keyword.size(); ++i) {
        auto c = static_cast<unsigned char>(keyword[i]);
        if (c < 32 || (c > 126 && c < 161) || (c == ' ' && keyword[i + 1] == ' '))
            return false;
    }
    return true;
}

bool PngRowEncoder::WriteBytes(const uint8_t* data, size_t length)
{
    if (state->writeFailed)
        return false;
    if (!state->out)
        state->memory.insert(state->memory.end(), data, data + length);
    else if (length > 0 && std::fwrite(data, 1, length, state->out) != length)
        state->writeFailed = true;
    return !state->writeFailed;
}

bool PngRowEncoder::WriteChunk(const char type[4], const uint8_t* data, size_t length)
{
    uint8_t head[8];
    PutBigEndian(head, static_cast<uint32_t>(length));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32_z(0, head + 4, 4);
    // zlib's crc32 of a null buffer is 0, not the crc so far.
    if (length > 0)
        crc = crc32_z(crc, data, length);
    uint8_t tail[4];
    PutBigEndian(tail, static_cast<uint32_t>(crc));
    return WriteBytes(head, 8) && WriteBytes(data, length) && WriteBytes(tail, 4);
}

bool PngRowEncoder::Start(std::FILE* out, uint32_t width, uint32_t height, const Texts& texts, std::string& error,
                          unsigned threads)
{
    StopWorkers();
    state.reset();
    for (const auto& [keyword, text] : texts) {
        if (!ValidText(keyword, text)) {
            error = "A PNG text chunk cannot hold the keyword or the text of \"" + keyword.substr(0, 79) + "\"";
            return false;
        }
    }
    // PNG's limit of a side, and rows whose filtered bytes a deflate call takes at once.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu || width > (1u << 28)) {
        error = "The PNG could not be encoded: a picture of " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    state = std::make_unique<State>();
    state->out = out;
    state->rowBytes = size_t{width} * 4;
    state->rowsLeft = height;
    state->bandRows = static_cast<uint32_t>(std::clamp<size_t>(bandBytes / state->rowBytes, 1, height));
    const uint32_t bandCount = (height + state->bandRows - 1) / state->bandRows;
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads = std::min(threads, bandCount);
    state->bandsInFlight = bandsInFlightPerThread * threads;

    uint8_t header[13] = {};
    PutBigEndian(header, width);
    PutBigEndian(header + 4, height);
    // 8 bits a channel, RGBA, deflate, adaptive filtering, not interlaced.
    header[8] = 8;
    header[9] = 6;
    bool written = WriteBytes(signature, sizeof signature) && WriteChunk("IHDR", header, sizeof header);
    for (const auto& [keyword, text] : texts) {
        std::vector<uint8_t> chunk(keyword.begin(), keyword.end());
        chunk.push_back(0);
        chunk.insert(chunk.end(), text.begin(), text.end());
        written = written && WriteChunk("tEXt", chunk.data(), chunk.size());
    }
    if (!written) {
        error = "The PNG could not be encoded: stream error";
        return false;
    }
    for (unsigned i = 0; i < threads; ++i)
        state->workers.emplace_back([this] { state->Work(); });
    return true;
}

void PngRowEncoder::SubmitBand()
{
    auto band = std::make_shared<Band>();
    band->count = state->gatheredRows;
    band->first = state->firstBand;
    band->last = state->rowsLeft == 0;
    band->above = state->lastRow;
    const size_t rowBytes = state->rowBytes;
    state->lastRow.assign(state->gathered.end() - static_cast<std::ptrdiff_t>(rowBytes), state->gathered.end());
    band->rows = std::move(state->gathered);
    state->gathered = {};
    state->gatheredRows = 0;
    state->firstBand = false;
    {
        std::lock_guard lock(state->mutex);
        state->bands.push_back(band);
        state->waiting.push_back(std::move(band));
    }
    state->workReady.notify_one();
}

bool PngRowEncoder::WriteDone(bool wait, std::string& error)
{
    for (;;) {
        std::shared_ptr<Band> band;
        {
            std::unique_lock lock(state->mutex);
            if (state->bands.empty())
                return true;
            if (wait)
                state->bandDone.wait(lock, [this] { return state->bands.front()->done; });
            else if (!state->bands.front()->done)
                return true;
            band = std::move(state->bands.front());
            state->bands.pop_front();
        }
        wait = false;
        if (band->failed) {
            error = "The PNG could not be encoded: deflate failed";
            return false;
        }
        state->adler = adler32_combine(state->adler, band->adler, static_cast<z_off_t>(band->filteredLength));
        if (band->last) {
            uint8_t check[4];
            PutBigEndian(check, static_cast<uint32_t>(state->adler));
            band->deflated.insert(band->deflated.end(), check, check + 4);
        }
        for (size_t at = 0; at < band->deflated.size(); at += chunkBytes) {
            if (!WriteChunk("IDAT", band->deflated.data() + at, std::min(chunkBytes, band->deflated.size() - at))) {
                error = "The PNG could not be encoded: stream error";
                return false;
            }
        }
    }
}

bool PngRowEncoder::WriteRows(const uint8_t* rows, uint32_t count, std::string& error)
{
    if (!state || count > state->rowsLeft) {
        error = "more rows than the picture has";
        return false;
    }
    while (count > 0) {
        const uint32_t take = std::min(count, state->bandRows - state->gatheredRows);
        const size_t bytes = state->rowBytes * take;
        if (state->gathered.empty())
            state->gathered.reserve(state->rowBytes * state->bandRows);
        state->gathered.insert(state->gathered.end(), rows, rows + bytes);
        rows += bytes;
        count -= take;
        state->gatheredRows += take;
        state->rowsLeft -= take;
        if (state->gatheredRows < state->bandRows && state->rowsLeft > 0)
            continue;
        // The oldest band leaves before one more joins those in flight.
        bool full = false;
        {
            std::lock_guard lock(state->mutex);
            full = state->bands.size() >= state->bandsInFlight;
        }
        if (full && !WriteDone(true, error))
            return false;
        SubmitBand();
    }
    return WriteDone(false, error);
}

bool PngRowEncoder::Finish(std::string& error, std::vector<uint8_t>* bytes)
{
    if (!state || state->rowsLeft != 0) {
        error = "the PNG is missing rows";
        return false;
    }
    for (;;) {
        {
            std::lock_guard lock(state->mutex);
            if (state->bands.empty())
                break;
        }
        if (!WriteDone(true, error))
            return false;
    }
    if (!WriteChunk("IEND", nullptr, 0)) {
        error = "The PNG could not be encoded: stream error";
        return false;
    }
    StopWorkers();
    if (bytes)
        *bytes = std::move(state->memory);
    state.reset();
    return true;
}
