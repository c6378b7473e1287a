#pragma once
// The stages of the frame that live outside the core. World::RunFrame calls
// each by name, in the order of docs/architecture.md ("The frame"); what fills
// them is installed at start-up. The platform's own (service answers, input,
// audio, the store) are in place from the start; physics is installed with
// eng::InstallPhysics() (platform/physics/install.h); the batched ray pass and
// a renderer have their places and stay empty until something fills them.
namespace eng {

// Answers of outside services queued since the last frame.
class IServiceAnswers {
 public:
  virtual ~IServiceAnswers() = default;
  virtual void Deliver() = 0;
};

// Turns what the input feed holds into this frame's input.
class IInputSampler {
 public:
  virtual ~IInputSampler() = default;
  virtual void Sample() = 0;
};

// Ray queries gathered for a fixed step, run together before its
// FixedUpdate.
class IRayPass {
 public:
  virtual ~IRayPass() = default;
  virtual void Run() = 0;
};

// One fixed step of the physics world, then its contact hooks.
class IPhysicsStep {
 public:
  virtual ~IPhysicsStep() = default;
  virtual void Step(float dt) = 0;
};

// Audio advances in real time, so a paused game keeps its music.
class IAudioStage {
 public:
  virtual ~IAudioStage() = default;
  virtual void Advance(float unscaledDeltaTime) = 0;
};

// Draws the frame (a windowed front-end); headless runs have none.
class IRenderer {
 public:
  virtual ~IRenderer() = default;
  virtual void Render() = 0;
  // After each fixed step's physics, so drawing can interpolate between steps.
  virtual void FixedStepDone() {}
  // Before the objects of a scene that is being replaced are freed.
  virtual void SceneUnloading() {}
};

// Commits the frame's store changes together, so a crash loses at most the
// last frame.
class IStoreCommit {
 public:
  virtual ~IStoreCommit() = default;
  virtual void Commit() = 0;
};

// Null leaves a stage out. Installed objects outlive every frame (statics).
struct FrameStages {
  IServiceAnswers* services = nullptr;
  IInputSampler* input = nullptr;
  IRayPass* rayPass = nullptr;
  IPhysicsStep* physics = nullptr;
  IAudioStage* audio = nullptr;
  IRenderer* renderer = nullptr;
  IStoreCommit* store = nullptr;
};

// The platform's own stages: services, input, audio and the store.
FrameStages PlatformFrameStages();

}  // namespace eng
