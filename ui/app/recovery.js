// Workspace checkpoints; called after every change that a checkpoint would record.
export function scheduleRecovery() {}
