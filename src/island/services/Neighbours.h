#pragma once
// Every neighbouring service the hub, the engine and start-up call, in one bundle of
// references. The running app fills it with the real services (and stand-ins for those not
// built yet); tests fill it with recording fakes.
#include "island/services/AiServices.h"
#include "island/services/AutomationServices.h"
#include "island/services/CaptureServices.h"
#include "island/services/CompanionServices.h"
#include "island/services/DictationServices.h"
#include "island/services/MusicServices.h"
#include "island/services/ShellServices.h"

namespace services {

struct Neighbours {
    Shell& shell;
    // app automation
    Context& context;
    Keys& keys;
    Desks& desks;
    RecipeRunner& recipes;
    // clipboard and capture
    DecodeWatch& decodeWatch;
    Clips& clips;
    Capture& capture;
    Lens& lens;
    Watch& watch;
    Arrivals& arrivals;
    // AI assist
    Intuition& intuition;
    Agents& agents;
    Explainer& explainer;
    ClaudeAPI& claude;
    // dictation
    Dictation& dictation;
    // companion and crew
    Buddy& buddy;
    Focus& focus;
    Crew& crew;
    // music and mic
    OnAir& onAir;
    Awake& awake;
    Music& music;
};

} // namespace services
