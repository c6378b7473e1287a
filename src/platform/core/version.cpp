namespace eng {
const char* EngineVersion() { return "0.1.0"; }
}  // namespace eng
