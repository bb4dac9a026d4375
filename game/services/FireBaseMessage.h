#pragma once
#include "engine/core/Component.h"

// Placeholder for the push-message service: a scene component without fields or behaviour.
class FireBaseMessage : public engine::Component {};
