/*
 * Keeps one notice with control characters replaced, and a frame countdown that each
 * NoticeForThisFrame call spends, so a notice shows for noticeFrames calls.
 */
#include "render/Notice.h"

namespace {

std::string notice;
int framesLeft = 0;

} // namespace

void ShowNotice(const std::string& text)
{
    notice.clear();
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        notice += u < 32 || u == 127 ? '?' : c;
    }
    framesLeft = noticeFrames;
}

const char* NoticeForThisFrame()
{
    if (framesLeft <= 0)
        return nullptr;
    --framesLeft;
    return notice.c_str();
}

void ClearNotice()
{
    notice.clear();
    framesLeft = 0;
}
