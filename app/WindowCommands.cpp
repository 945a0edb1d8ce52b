#include "app/WindowCommands.h"

#include <bitset>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "state/App.h"
#include "app/PictureGallery.h"
#include "app/PictureSaving.h"
#include "app/ResourceLoading.h"
#include "app/VariationCells.h"
#include "fractal/CompositionCode.h"
#include "fractal/FrameHandler.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "fractal/ViewControl.h"
#include "fractal/WindowRequest.h"
#include "render/Notice.h"
#include "render/Overlays.h"
#include "render/RenderFrame.h"
#include "render/TonePass.h"

CodeHistory codeHistory;

namespace {

// Times the drawing may start again while a save waits before auto mode is stopped, so
// that a view that keeps fitting itself holds still for the file (five seconds of
// frames); and before the save is given up, when the picture still changes.
constexpr int restartsBeforeHoldingStill = 250;
constexpr int restartsBeforeGivingUp = 3 * restartsBeforeHoldingStill;

// A save asked for and not yet written: it waits until every part is drawn, and is
// given up when another composition or colouring is shown first.
struct WaitingSave {
    // The composition asked for (its seeds, or its genome when varied).
    CompositionCode composition;
    // F: into the favourites; S: beside them.
    bool favourite = false;
    // The code of what was shown when the drawing under way began from its first part.
    std::string drawnAs;
    // How often the drawing has begun from its first part since the save was asked for.
    int restarts = 0;
};
std::optional<WaitingSave> saveWaiting;

// The last picture saved: its code and its file.
struct SavedPicture {
    std::string code;
    std::string path;
};
std::optional<SavedPicture> lastSaved;
// The last picture saved as a favourite.
std::optional<SavedPicture> lastFavourite;
// The gallery while it shows.
std::unique_ptr<PictureGallery> gallery;
// Galleries closed whose worker still reads a file: they go once it has stopped, so that
// closing never waits for a file.
std::vector<std::unique_ptr<PictureGallery>> closedGalleries;
// Keys held when the gallery closed: the picture takes them only once they are released,
// so the G or click that closed it does not act again.
std::bitset<256> heldAtClose;
// The code of the picture clicked in the gallery, shown with the frame's window commands.
std::optional<std::string> galleryChoice;
// What the last frame left shown; its seeds are those of the history's marked entry.
std::optional<CompositionCode> lastShown;

bool SameSeeds(const StreamSeeds& a, const StreamSeeds& b)
{
    return a.transform == b.transform && a.mutation == b.mutation && a.palette == b.palette;
}

// Two codes show one composition and colouring: the same seeds, or for variations
// (whose seeds are their parent's) the same genome.
bool SameComposition(const CompositionCode& a, const CompositionCode& b)
{
    if (a.varied != b.varied)
        return false;
    return a.varied ? a.genome == b.genome : SameSeeds(a.seeds, b.seeds);
}

// The document shows the composition and colouring of the code.
bool ShowsCompositionOf(const CompositionCode& code)
{
    if (code.varied != document.varied)
        return false;
    return code.varied ? code.genome == document.Genome() : SameSeeds(code.seeds, document.seeds);
}

// The picture as the user last saw it: as the last frame ended, before this frame's
// growth and fitting moved it; as it stands now when the last frame showed another.
std::string SeenCode()
{
    if (lastShown && ShowsCompositionOf(*lastShown))
        return lastShown->Text();
    return ShownCode();
}

// The history's marked entry takes the picture as the user last saw it.
void KeepShownInHistory()
{
    std::string shown = SeenCode();
    if (!shown.empty())
        codeHistory.UpdateCurrent(shown);
}

// Shows the code and says how that went.
void ShowCode(const CompositionCode& code)
{
    std::string note = code.Show(loadedPictures);
    ShowNotice(note.empty() ? "Code shown" : note);
}

void CopyCode()
{
    std::string error;
    std::optional<CompositionCode> code = CompositionCode::Capture(loadedPictures, error);
    if (!code)
        ShowNotice(error);
    else if (!engine->System_SetClipboard(code->Text().c_str()))
        ShowNotice("The code could not be copied to the clipboard");
    else
        ShowNotice("Code copied");
}

void PasteCode()
{
    const std::string text = engine->System_GetClipboard();
    std::string error;
    std::optional<CompositionCode> code = CompositionCode::Read(text, error);
    if (!code) {
        ShowNotice(CompositionCode::Trim(text).empty() ? "The clipboard holds no code" : error);
        return;
    }
    // The picture shown stays when the code's own pictures are not all here.
    const std::string missing = code->MissingPictures(loadedPictures);
    if (!missing.empty()) {
        ShowNotice(missing);
        return;
    }
    ShowNotice(EnterPicture(*code));
}

void WalkHistory(bool back)
{
    KeepShownInHistory();
    const std::string* text = back ? codeHistory.Back() : codeHistory.Forward();
    if (!text) {
        ShowNotice(back ? "No picture before this one" : "No picture after this one");
        return;
    }
    std::string error;
    std::optional<CompositionCode> code = CompositionCode::Read(*text, error);
    if (code)
        ShowCode(*code);
    else
        ShowNotice(error);
}

void AskToSave(bool favourite)
{
    std::string error;
    std::optional<CompositionCode> shown = CompositionCode::Capture(loadedPictures, error);
    if (!shown) {
        ShowNotice(error);
        return;
    }
    if (saveWaiting)
        return;
    std::error_code none;
    const std::optional<SavedPicture>& before = favourite ? lastFavourite : lastSaved;
    if (before && before->code == shown->Text() && std::filesystem::exists(before->path, none)) {
        ShowNotice((favourite ? "Already a favourite: " : "Already saved as ") + before->path);
        return;
    }
    saveWaiting = WaitingSave{*shown, favourite, {}, 0};
    // The picture is drawn afresh for the file.
    renderCursor = 0;
}

// Every part of the generation is in the render target, drawn with the view of now (in
// tone mode: shown there through the curve).
bool PictureComplete()
{
    return document.generationsDone >= document.generationsBegun && renderCursor >= SelectBuffer(NEXT)->count &&
           !dragging && !frameInput.Held(KEY_RBUTTON) && ToneShown();
}

void GoOnSaving()
{
    if (!saveWaiting)
        return;
    if (!ShowsCompositionOf(saveWaiting->composition)) {
        saveWaiting.reset();
        ShowNotice("Not saved: another picture came before this one was drawn");
        return;
    }
    const std::string shown = ShownCode();
    // The next drawing begins with the first part.
    if (renderCursor == 0) {
        saveWaiting->drawnAs = shown;
        ++saveWaiting->restarts;
    }
    // A view that fits itself step by step, each step starting the drawing again, may
    // take longer than anyone waits: it stops where it is, and the next drawing is saved.
    if (saveWaiting->restarts == restartsBeforeHoldingStill && document.autoMode != 0) {
        document.autoMode = 0;
        renderCursor = 0;
        saveWaiting->drawnAs = ShownCode();
    }
    if (saveWaiting->restarts > restartsBeforeGivingUp) {
        saveWaiting.reset();
        ShowNotice("Not saved: the picture kept changing before it was all drawn");
        return;
    }
    if (!PictureComplete()) {
        ShowNotice("Saving...");
        return;
    }
    // The last generation's completion sets a new part size without drawing the parts
    // again: those drawn while it grew keep the old one, which no code can say.
    if (saveWaiting->drawnAs != shown) {
        renderCursor = 0;
        saveWaiting->drawnAs = shown;
        ShowNotice("Saving...");
        return;
    }
    const bool favourite = saveWaiting->favourite;
    saveWaiting.reset();
    // Taken now, with the pixels: the code describes exactly the picture saved.
    std::string error;
    const std::string folder = favourite ? FavouritesFolder(PicturesFolder()) : PicturesFolder();
    std::optional<std::string> path = SaveTargetPicture(folder, shown, std::time(nullptr), error);
    if (!path) {
        ShowNotice("Could not save: " + error);
        return;
    }
    ShowNotice((favourite ? "Saved as a favourite: " : "Saved ") + *path);
    (favourite ? lastFavourite : lastSaved) = SavedPicture{shown, *path};
}

void CloseGallery()
{
    if (!gallery)
        return;
    if (shownGrid == &gallery->Grid())
        shownGrid = nullptr;
    if (engine)
        gallery->Grid().FreeTextures(*engine);
    gallery->Stop();
    closedGalleries.push_back(std::move(gallery));
}

void OpenGallery()
{
    CloseGallery();
    // The gallery takes the window: the variations are left as V leaves them.
    variationCells.Close();
    gallery = std::make_unique<PictureGallery>(PicturesFolder(), frameInput.held);
    shownGrid = &gallery->Grid();
}

// Lets galleries closed before go once their workers have stopped.
void ForgetClosedGalleries()
{
    std::erase_if(closedGalleries, [](const std::unique_ptr<PictureGallery>& closed) { return closed->Finished(); });
}

// N and B show a new composition or colouring: it goes into the history, and the one
// left stays in it as it was last seen.
void RecordNewPicture()
{
    std::string error;
    std::optional<CompositionCode> now = CompositionCode::Capture(loadedPictures, error);
    if (!now)
        return;
    if (codeHistory.Current() && lastShown && SameComposition(*lastShown, *now))
        return;
    codeHistory.Enter(lastShown ? lastShown->Text() : std::string(), now->Text());
}

} // namespace

std::string EnterPicture(const CompositionCode& code)
{
    const std::string left = SeenCode();
    std::string note = code.Show(loadedPictures);
    codeHistory.Enter(left, ShownCode());
    return note.empty() ? "Code shown" : note;
}

std::string ShownCode()
{
    std::string error;
    std::optional<CompositionCode> code = CompositionCode::Capture(loadedPictures, error);
    return code ? code->Text() : std::string();
}

void RunWindowCommands()
{
    RecordNewPicture();
    for (WindowRequest request : windowRequests) {
        switch (request) {
        case WindowRequest::CopyCode:
            CopyCode();
            break;
        case WindowRequest::PasteCode:
            PasteCode();
            break;
        case WindowRequest::SavePicture:
        case WindowRequest::SaveFavourite:
            AskToSave(request == WindowRequest::SaveFavourite);
            break;
        case WindowRequest::ShowGallery:
            OpenGallery();
            break;
        case WindowRequest::HistoryBack:
        case WindowRequest::HistoryForward:
            WalkHistory(request == WindowRequest::HistoryBack);
            break;
        case WindowRequest::ShowVariations:
            if (!gallery && !variationCells.Shows())
                variationCells.Open(frameInput.held);
            break;
        }
    }
    windowRequests.clear();
    variationCells.Update();
    if (galleryChoice) {
        std::string error;
        std::optional<CompositionCode> code = CompositionCode::Read(*galleryChoice, error);
        ShowNotice(code ? EnterPicture(*code) : error);
        galleryChoice.reset();
    }
    GoOnSaving();
    std::string error;
    lastShown = CompositionCode::Capture(loadedPictures, error);
    shownCode = lastShown ? lastShown->Text() : std::string();
}

void RunGridInput(FrameInput& input)
{
    ForgetClosedGalleries();
    heldAtClose &= input.held;
    input.held &= ~heldAtClose;
    // Keys the picture beneath still takes: X ends the program under either grid; under
    // the variations the keys of the picture they vary: its code copied or another
    // pasted, the history walked (the grid follows the picture shown), the gallery.
    std::bitset<256> passed;
    passed.set(static_cast<size_t>(KEY_X));
    if (gallery) {
        gallery->Update();
        const PictureGallery::Outcome outcome = gallery->Handle(input);
        if (!outcome.open.empty())
            galleryChoice = outcome.open;
        if (outcome.close || !outcome.open.empty()) {
            CloseGallery();
            heldAtClose = input.held;
        }
    } else if (variationCells.Shows()) {
        if (variationCells.Handle(input))
            heldAtClose = input.held;
        else if (input.Held(KEY_CTRL))
            for (int key : {KEY_CTRL, KEY_C, KEY_V})
                passed.set(static_cast<size_t>(key));
        else
            for (int key : {KEY_BACKSPACE, KEY_LEFT, KEY_RIGHT, KEY_G})
                passed.set(static_cast<size_t>(key));
    } else {
        return;
    }
    input.held &= passed;
    input.wheel = 0;
}

bool GalleryShows()
{
    return gallery != nullptr;
}

void ResetWindowCommands()
{
    variationCells.Reset();
    CloseGallery();
    closedGalleries.clear();
    heldAtClose.reset();
    galleryChoice.reset();
    codeHistory.Clear();
    saveWaiting.reset();
    lastSaved.reset();
    lastFavourite.reset();
    lastShown.reset();
}
