/*
 * Gives the header's extern shadow darkness its one definition and starting value.
 */
#include "veyra/scene/shadowopacity.h"

float SceneShadowOpacity = 0.5f;
