/*
 * Tracks the one engine gfxCreate hands out, whether installed as a test double or made by the
 * registered factory.
 */
#include "engine/Engine.h"

namespace {
Engine* current = nullptr;
bool installed = false;
Engine* (*factory)() = nullptr;
} // namespace

void Engine::Release()
{
    if (refs <= 0)
        return;
    if (--refs == 0) {
        // A factory-made engine is forgotten at its last release so the next gfxCreate calls the
        // factory again; an installed one stays.
        if (current == this && !installed)
            current = nullptr;
        OnLastRelease();
    }
}

Engine* gfxCreate(int version)
{
    if (version != GFX_VERSION)
        return nullptr;
    if (!current && factory)
        current = factory();
    if (!current)
        return nullptr;
    current->AddRef();
    return current;
}

void gfxSetFactory(Engine* (*newFactory)())
{
    factory = newFactory;
}

void gfxInstall(Engine* engine)
{
    current = engine;
    installed = engine != nullptr;
}

void gfxUninstall(Engine* engine)
{
    if (current == engine) {
        current = nullptr;
        installed = false;
    }
}
