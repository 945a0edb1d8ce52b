#pragma once

#include "app/App.h"
#include "app/ResourceLoading.h"
#include "registry/KIVO.h"
#include "render/Notice.h"

// The program's globals that pictures go through, for one test: the given engine as
// the program's engine, an empty registry, no fingerprint of loaded pictures and no
// notice showing; all cleared again when the object goes.
class ProgramState {
public:
    explicit ProgramState(Engine* programEngine)
    {
        engine = programEngine;
        registry = new KIVO;
        loadedPictures = {};
        ClearNotice();
    }
    ~ProgramState()
    {
        delete registry;
        registry = nullptr;
        engine = nullptr;
        loadedPictures = {};
        ClearNotice();
    }
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;
};
