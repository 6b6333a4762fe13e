// The formatter worker. It is not running yet: every request for a
// structured format is refused until it is.
export async function askWorker(_extension, _source, _limit) {
  throw new Error('格式化文本插件未运行');
}
