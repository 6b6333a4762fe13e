// Asks the live-preview decorations to rebuild; it carries no value.
import { StateEffect } from '@codemirror/state';

export const refreshEffect = StateEffect.define();
