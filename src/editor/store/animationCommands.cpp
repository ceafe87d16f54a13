// Animation clip and animator controller commands: thin calls of the engine's animation edits. A new clip
// or controller goes to the entity named, else to the first selected entity.

#include "editor/store/storeInternals.h"
#include "engine/animation/animatorCommands.h"

namespace zantu::editor {

namespace {

// A set entityId wins even when it holds an empty string; only nullopt falls back to the primary
// selection of the state passed in. With nothing selected the result can stay nullopt and goes to
// the engine call like that. The id is not looked up in the scene here.
std::optional<std::string> targetOr(const std::optional<std::string>& entityId, const EditorState& state) {
    return entityId ? entityId : state.primarySelection();
}

} // namespace

// The zantu:: prefix is needed here and in the methods below: inside a member function the plain
// name would find the member of the same name and hide the engine's function. A result without an
// id becomes an empty string, so callers must test for empty before using it.
std::string EditorStore::createAnimationClip(const std::optional<std::string>& entityId) {
    return applyAnimationResult(zantu::createAnimationClip(m_state->project, targetOr(entityId, *m_state)))
        .value_or("");
}

std::optional<std::string> EditorStore::createSpriteAnimationClip(const std::vector<std::string>& frameAssetIds,
                                                                  const std::optional<std::string>& entityId) {
    // The frame ids are passed on in the caller's order. The project and the fallback selection
    // are read from the same state, before the result is applied. Unlike createAnimationClip, a
    // missing id stays nullopt.
    return applyAnimationResult(
        zantu::createSpriteAnimationClip(m_state->project, frameAssetIds, targetOr(entityId, *m_state)));
}

// Takes no entity argument, so the primary selection is the only target it can pass on.
std::vector<std::string> EditorStore::createAnimationsFromNamingPattern(const std::vector<std::string>& assetIds) {
    AnimationCommandResult result =
        zantu::createAnimationsFromNamingPattern(m_state->project, assetIds, m_state->primarySelection());
    // The result is kept in a local because two things are needed from it: it is applied first,
    // then its id list is moved out. Moving the list before this call would hand over a result
    // with its ids gone. The returned list comes from the engine's result, not from what this call
    // returns.
    applyAnimationResult(result);
    return std::move(result.createdIds);
}

// The changes go to the engine as they are, with no check of the id or the keys here. The returned
// id is dropped, so the caller gets no sign of whether anything changed.
void EditorStore::updateAnimationClip(std::string_view clipId, const Json& changes) {
    applyAnimationResult(zantu::updateAnimationClip(m_state->project, clipId, changes));
}

// A nullopt index is forwarded as it stands and is different from 0. The index is signed and not
// clamped here, so a negative value reaches the engine call too.
std::optional<std::string> EditorStore::addSpriteAnimationFrame(std::string_view clipId, std::string_view spriteAssetId,
                                                                std::optional<std::ptrdiff_t> index) {
    return applyAnimationResult(zantu::addSpriteAnimationFrame(m_state->project, clipId, spriteAssetId, index));
}

// A missing duration is passed on as nullopt, which stays distinct from a duration of 0.0.
void EditorStore::updateSpriteAnimationFrame(std::string_view clipId, std::string_view frameId,
                                             std::optional<double> duration) {
    applyAnimationResult(zantu::updateSpriteAnimationFrame(m_state->project, clipId, frameId, duration));
}

// Both places are positions in the clip rather than frame ids, so they must be taken from the
// current project; neither is range-checked before the engine call.
void EditorStore::moveSpriteAnimationFrame(std::string_view clipId, std::ptrdiff_t fromIndex, std::ptrdiff_t toIndex) {
    applyAnimationResult(zantu::moveSpriteAnimationFrame(m_state->project, clipId, fromIndex, toIndex));
}

// Names the frame by id, so the caller needs no current position, unlike moveSpriteAnimationFrame.
void EditorStore::removeSpriteAnimationFrame(std::string_view clipId, std::string_view frameId) {
    applyAnimationResult(zantu::removeSpriteAnimationFrame(m_state->project, clipId, frameId));
}

// The frame is optional and nullopt is passed on unchanged; there is no fallback to a selection
// here.
std::optional<std::string> EditorStore::addAnimationEvent(std::string_view clipId, double time,
                                                          const std::optional<std::string>& frameId) {
    return applyAnimationResult(zantu::addAnimationEvent(m_state->project, clipId, time, frameId));
}

void EditorStore::updateAnimationEvent(std::string_view clipId, std::string_view eventId, const Json& changes) {
    applyAnimationResult(zantu::updateAnimationEvent(m_state->project, clipId, eventId, changes));
}

void EditorStore::removeAnimationEvent(std::string_view clipId, std::string_view eventId) {
    applyAnimationResult(zantu::removeAnimationEvent(m_state->project, clipId, eventId));
}

// The track is chosen by property name here, while deleteAnimationKeyframe wants the track's id
// together with the key's id.
std::optional<std::string> EditorStore::addAnimationKeyframe(std::string_view clipId, std::string_view property,
                                                             double time, const AnimationValue& value) {
    return applyAnimationResult(zantu::addAnimationKeyframe(m_state->project, clipId, property, time, value));
}

void EditorStore::deleteAnimationKeyframe(std::string_view clipId, std::string_view trackId, std::string_view keyId) {
    applyAnimationResult(zantu::deleteAnimationKeyframe(m_state->project, clipId, trackId, keyId));
}

// Picks its target as createAnimationClip does, but returns nullopt instead of an empty string
// when there is no id.
std::optional<std::string> EditorStore::createAnimatorController(const std::optional<std::string>& entityId) {
    return applyAnimationResult(zantu::createAnimatorController(m_state->project, targetOr(entityId, *m_state)));
}

void EditorStore::updateAnimatorController(std::string_view controllerId, const Json& changes) {
    applyAnimationResult(zantu::updateAnimatorController(m_state->project, controllerId, changes));
}

// The selection plays no part: a nullopt clipId goes to the engine as nullopt.
std::optional<std::string> EditorStore::addAnimatorState(std::string_view controllerId,
                                                         const std::optional<std::string>& clipId) {
    return applyAnimationResult(zantu::addAnimatorState(m_state->project, controllerId, clipId));
}

void EditorStore::updateAnimatorState(std::string_view controllerId, std::string_view stateId, const Json& changes) {
    applyAnimationResult(zantu::updateAnimatorState(m_state->project, controllerId, stateId, changes));
}

void EditorStore::removeAnimatorState(std::string_view controllerId, std::string_view stateId) {
    applyAnimationResult(zantu::removeAnimatorState(m_state->project, controllerId, stateId));
}

// Only the controller is given, so a caller that wants particular values follows up with
// updateAnimatorParameter, using the returned id.
std::optional<std::string> EditorStore::addAnimatorParameter(std::string_view controllerId) {
    return applyAnimationResult(zantu::addAnimatorParameter(m_state->project, controllerId));
}

void EditorStore::updateAnimatorParameter(std::string_view controllerId, std::string_view parameterId,
                                          const Json& changes) {
    applyAnimationResult(zantu::updateAnimatorParameter(m_state->project, controllerId, parameterId, changes));
}

void EditorStore::removeAnimatorParameter(std::string_view controllerId, std::string_view parameterId) {
    applyAnimationResult(zantu::removeAnimatorParameter(m_state->project, controllerId, parameterId));
}

// The source state may be nullopt and is forwarded that way, while the target state must always be
// named. Neither id is checked against the controller here.
std::optional<std::string> EditorStore::addAnimatorTransition(std::string_view controllerId,
                                                              const std::optional<std::string>& fromStateId,
                                                              std::string_view toStateId) {
    return applyAnimationResult(zantu::addAnimatorTransition(m_state->project, controllerId, fromStateId, toStateId));
}

void EditorStore::updateAnimatorTransition(std::string_view controllerId, std::string_view transitionId,
                                           const Json& changes) {
    applyAnimationResult(zantu::updateAnimatorTransition(m_state->project, controllerId, transitionId, changes));
}

void EditorStore::removeAnimatorTransition(std::string_view controllerId, std::string_view transitionId) {
    applyAnimationResult(zantu::removeAnimatorTransition(m_state->project, controllerId, transitionId));
}

} // namespace zantu::editor
