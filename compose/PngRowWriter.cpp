#include "compose/PngRowWriter.h"

PngRowWriter::PngRowWriter() = default;

PngRowWriter::~PngRowWriter() = default;

bool PngRowWriter::Open(const std::string& path, uint32_t width, uint32_t height,
                        const std::vector<std::pair<std::string, std::string>>& texts, std::string& error, bool replace)
{
    FILE* out = file.Open(path, error, replace);
    if (!out)
        return false;
    if (encoder.Start(out, width, height, texts, error))
        return true;
    // The encoder names a failed write of the file only "stream error".
    if (!file.WriteFailed(error))
        error = "can't write '" + path + "': " + error;
    return false;
}

bool PngRowWriter::WriteRows(const uint8_t* rows, uint32_t count, std::string& error)
{
    if (encoder.WriteRows(rows, count, error))
        return true;
    // A failed write of the file replaces the encoder's "stream error" with its cause.
    static_cast<void>(file.WriteFailed(error));
    return false;
}

bool PngRowWriter::Finish(std::string& error)
{
    return encoder.Finish(error) && file.Commit(error);
}
