#pragma once
// The island's shared visual constants: white at fixed opacities on black, three signal
// colours and the one spring every phase change animates with. Built once, on first use.
#include "shell/style/Color.h"
#include "shell/style/Spring.h"

namespace Look {

const Color& card();  // fills of cards and chips
const Color& line();  // their outlines
const Color& dim();   // secondary text
const Color& faint(); // tertiary text
const Color& red();
const Color& green();
const Color& pink();
const Spring& spring(); // response 0.42 s, damping fraction 0.84

} // namespace Look
